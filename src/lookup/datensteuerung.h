#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace lookup {

// The data source's record navigator bar (Data1): first, previous, its caption, next, last.
class Datensteuerung : public QFrame {
    Q_OBJECT
public:
    explicit Datensteuerung(QWidget* parent = nullptr);

    QString caption() const;
    void setzeCaption(const QString& text);

signals:
    void erster();
    void voriger();
    void naechster();
    void letzter();

private:
    QLabel* m_caption;
};

} // namespace lookup
