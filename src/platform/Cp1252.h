#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the stations' files.
namespace Cp1252 {
QString decoder(const QByteArray& octets);
// Characters outside the code page become "?".
QByteArray encoder(const QString& texte);
bool representable(QChar c);
// Every character of the text has a code page byte.
bool texteRepresentable(const QString& texte);
// Unicode character of a code page byte.
QChar caractere(unsigned char octet);
// Code page byte of a character, -1 when it has none.
int octet(QChar c);
} // namespace Cp1252
