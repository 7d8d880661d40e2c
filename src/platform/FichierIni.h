#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a private-profile (.ini) file, kept line by line so that a write changes only the
// line it must: comments, order and lines it does not understand stay as they were.
namespace FichierIni {

enum class Encodage { Cp1252, Utf16, Utf8 };

struct Contenu {
    Encodage encodage = Encodage::Cp1252;
    QStringList lignes;
    // False when some bytes were not valid in the file's encoding (such a file is not rewritten).
    bool texteValide = true;
};

// UTF-16 or UTF-8 with a byte order mark; without one, valid UTF-8 that is not plain ASCII is
// read as UTF-8 (and written back in Windows-1252); anything else is Windows-1252.
Contenu decoder(const QByteArray& octets);
// Lines ended by CR LF; characters the code page lacks become "?" (see representable).
QByteArray encoder(const Contenu& contenu);
bool representable(const QString& texte, Encodage encodage);

// Reading as GetPrivateProfileString does: the first occurrence of the key wins.
bool lire(const Contenu& contenu, const QString& section, const QString& cle, QString& valeur);
QStringList sections(const Contenu& contenu);
QStringList cles(const Contenu& contenu, const QString& section);

// Each returns whether the text changed.
bool ecrire(Contenu& contenu, const QString& section, const QString& cle, const QString& valeur);
bool supprimerCle(Contenu& contenu, const QString& section, const QString& cle);
bool supprimerSection(Contenu& contenu, const QString& section);

} // namespace FichierIni
