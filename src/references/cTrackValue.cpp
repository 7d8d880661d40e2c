/*
 * A horizontal slider with a sunken label beside it that shows the slider's value. The slider's
 * valueChanged signal drives everything: every change updates the label and is passed on as
 * positionChangee. This holds whether the change comes from the user, from SetPosition, or from
 * SetBornes clamping the value into a new range.
 */
#include "references/cTrackValue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

TccTrackValue::TccTrackValue(QWidget* parent) : QWidget(parent) {
    tbValeur = new QSlider(Qt::Horizontal, this);
    tbValeur->setObjectName(QStringLiteral("tbValeur"));
    tbValeur->setTickPosition(QSlider::TicksBelow);
    tbValeur->setTickInterval(1);
    tbValeur->setSingleStep(1);
    pValeur = new QLabel(this);
    pValeur->setObjectName(QStringLiteral("pValeur"));
    pValeur->setFrameShape(QFrame::Panel);
    pValeur->setFrameShadow(QFrame::Sunken);
    pValeur->setAlignment(Qt::AlignCenter);
    pValeur->setMinimumWidth(36);
    // valueChanged is not emitted for the starting value, so the label is filled here, with 0
    // until the bounds or the position are set.
    pValeur->setText(QString::number(tbValeur->value()));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tbValeur, 1);
    l->addWidget(pValeur);
    connect(tbValeur, &QSlider::valueChanged, this, [this](int valeur) {
        pValeur->setText(QString::number(valeur));
        Q_EMIT positionChangee(valeur);
    });
}

int TccTrackValue::Position() const {
    return tbValeur->value();
}

void TccTrackValue::SetPosition(int valeur) {
    // Out-of-range values are rejected, not clamped: with bounds 1 to 10, SetPosition(12) leaves
    // the slider unchanged and emits no positionChangee.
    if (valeur < tbValeur->minimum() || valeur > tbValeur->maximum())
        return;
    tbValeur->setValue(valeur);
}

void TccTrackValue::SetBornes(int minimum, int maximum) {
    tbValeur->setRange(minimum, maximum);
    // If setRange clamped the value, the valueChanged connection has already updated the label.
    // Writing it again keeps the label in step in either case.
    pValeur->setText(QString::number(tbValeur->value()));
}
