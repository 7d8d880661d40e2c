#pragma once

#include <QWidget>

class QLabel;
class QSlider;

// A slider with its position written beside it.
class TccTrackValue : public QWidget {
    Q_OBJECT
public:
    explicit TccTrackValue(QWidget* parent = nullptr);

    int Position() const;
    // Taken only between the slider's minimum and maximum; any other value is ignored.
    void SetPosition(int valeur);
    void SetBornes(int minimum, int maximum);

    QSlider* tbValeur;
    QLabel* pValeur;

Q_SIGNALS:
    void positionChangee(int position);
};
