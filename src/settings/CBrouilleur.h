#pragma once

#include <QString>

// The reversible scrambler of the stored e-mail password ("EMAIL_PWD"). It hides the password
// from a casual look at the option row; it is not a cipher.
//
// The key is 16 different characters of the alphabet [0-9A-Za-z+/], used as a table of code
// characters that turns by one place after each half-byte. Each byte of the text (Windows-1252)
// gives two code characters, low half-byte first; random runs of the other 48 alphabet
// characters are mixed in, so the same text gives a different result each time.
namespace Brouilleur {
bool CleValide(const QString& cle);
// Empty when the key is not valid.
QString Brouiller(const QString& texte, const QString& cle, int minRemplissage = 0,
                  int maxRemplissage = 5);
// A text of the single character of code 1 when the count of code characters is odd or the key
// is not valid.
QString Debrouiller(const QString& texte, const QString& cle);
} // namespace Brouilleur
