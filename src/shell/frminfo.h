#pragma once

#include <QDialog>

// The info window "Info Vardel", shown modal from the menu "&Hilfe".
class frmInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmInfo(QWidget* parent = nullptr);
};
