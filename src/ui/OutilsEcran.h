#pragma once

#include <QString>

class QPushButton;
class QTextEdit;
class QWidget;
class QTreeWidget;

// The toolkit's functions that work on widgets or on the screen.

// The rich-text content of an editor as one RTF text; empty when the editor holds nothing.
QString RtfVersChaine(const QTextEdit* editeur);
// Loads a text into an editor: an RTF text (see EstRtf) with its formatting, any other text as
// plain text.
void ChaineVersRtf(QTextEdit* editeur, const QString& texte);

// Moves the selected item one place up or down, keeping it selected. Beeps, and returns false,
// when there is no selection, the item is already first or last, or the list has fewer than 2
// items.
bool MonterElement(QTreeWidget* liste);
bool DescendreElement(QTreeWidget* liste);

// Bits per pixel of the screen; 8 when there is no screen to ask.
int ProfondeurCouleurs();

// Tab and Shift+Tab move to the next and previous field in every multi-line edit of the widget
// (itself included), as in every other field: a TAB typed into a memo cannot be seen and would
// be stored with its text.
void TabulationEntreChamps(QWidget* racine);

// A push button with its caption and the object name by which tests and the help find it.
QPushButton* BoutonNomme(QWidget* parent, const QString& nom, const QString& texte);
