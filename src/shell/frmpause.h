#pragma once

#include <QWidget>

class QLabel;

// Start-up picture: a frameless window, not in the task bar, exactly the size of its picture.
class frmPause : public QWidget {
    Q_OBJECT
public:
    // Loads the picture from bildDatei (any format the image reader knows, whatever the file's
    // extension). A missing or unreadable file leaves an empty box of 1215 × 495 twips.
    explicit frmPause(const QString& bildDatei, QWidget* parent = nullptr);

    QLabel* pic1;
    bool hatBild() const { return m_hatBild; }

private:
    bool m_hatBild = false;
};
