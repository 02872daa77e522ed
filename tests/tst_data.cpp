#include "testhilfe.h"
#include "verbindung.h"

#include <QFileInfo>
#include <QTest>

class TestData : public QObject {
    Q_OBJECT
private slots:
    void oeffnenErzeugtKeineDatei() {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("fehlt.dat"));
        {
            Verbindung v(pfad);
            QVERIFY(!v.ok());
            QVERIFY(v.fehler().nummer != 0);
        }
        QVERIFY(!QFileInfo::exists(pfad));
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
