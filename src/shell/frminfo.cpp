#include "frminfo.h"

frmInfo::frmInfo(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Info Vardel")); }
