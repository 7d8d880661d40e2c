#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A registry export file (.reg) held in memory: the sections in file order with their values,
// deletions included, so that a file read and written back loses nothing but its comments.
namespace FichierReg {

enum class Encodage { Utf16, Cp1252, Utf8 };

enum class Type { Chaine, Dword, Hex, Suppression };

struct Valeur {
    QString nom; // empty for the default value ("@")
    Type type = Type::Chaine;
    QString chaine;
    quint32 dword = 0;
    qint64 typeHex = -1; // n of "hex(n):", -1 for "hex:"
    QByteArray octets;
};

struct Section {
    QString chemin; // as written, root included ("HKEY_CURRENT_USER\Software\...")
    bool suppression = false;
    QList<Valeur> valeurs;
};

struct Document {
    QString entete = QStringLiteral("Windows Registry Editor Version 5.00");
    Encodage encodage = Encodage::Utf16;
    QList<Section> sections;
};

// Raises EPlateforme naming the file and the line when the content is malformed.
Document analyser(const QByteArray& octets, const QString& fichier);
QByteArray serialiser(const Document& document);

// Root of a section path in its long form ("HKCU" -> "HKEY_CURRENT_USER"); empty when unknown.
QString racineNormalisee(const QString& racine);

// The key path without empty components ("\A\\B\" -> "A\B").
QString normaliserChemin(const QString& chemin);

// A string value as Windows reads it: REG_SZ or REG_EXPAND_SZ, written as text or as hex(1)/hex(2).
bool lireChaine(const Valeur& valeur, QString& resultat);
// A REG_DWORD, written as dword: or hex(4) (four bytes, little-endian).
bool lireDword(const Valeur& valeur, quint32& resultat);

} // namespace FichierReg
