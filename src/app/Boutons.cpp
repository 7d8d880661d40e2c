/*
 * Builds a dialog's row of two buttons, pushed to the right by a stretch, and hands the buttons
 * back through the reference parameters.
 */
#include "app/Boutons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* RangeeBoutons(QWidget* parent, QPushButton*& premier, const QString& textePremier,
                           const QString& nomPremier, QPushButton*& second,
                           const QString& texteSecond, const QString& nomSecond) {
    premier = new QPushButton(textePremier, parent);
    premier->setObjectName(nomPremier);
    // Only the first button becomes the default, the one that Enter triggers.
    premier->setDefault(true);
    second = new QPushButton(texteSecond, parent);
    second->setObjectName(nomSecond);
    auto* rangee = new QHBoxLayout;
    rangee->addStretch();
    rangee->addWidget(premier);
    rangee->addWidget(second);
    return rangee;
}
