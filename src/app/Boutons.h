#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The two buttons at the bottom right of a dialog, the first one the default button: creates
// them (named for tests and for the program's conventions) and returns their row.
QHBoxLayout* RangeeBoutons(QWidget* parent, QPushButton*& premier, const QString& textePremier,
                           const QString& nomPremier, QPushButton*& second,
                           const QString& texteSecond, const QString& nomSecond);
