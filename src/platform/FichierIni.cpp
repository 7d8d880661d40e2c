/*
 * Reads, queries and edits private-profile text held as a plain list of lines. decoder picks the
 * encoding from a byte order mark or from UTF-8 validity and splits the text into lines; encoder
 * joins them back with CR LF. No index is kept: every query and edit re-parses each line with
 * analyser into a section header, a key or anything else. Reads walk every section of the
 * requested name through parcourirSection, so repeated sections count as one. ecrire, supprimerCle
 * and supprimerSection touch only the lines concerned, and each reports whether the list changed.
 */
#include "platform/FichierIni.h"

#include "platform/Cp1252.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

using namespace FichierIni;

namespace {

enum class Genre { Autre, Section, Cle };

struct Ligne {
    Genre genre = Genre::Autre;
    QString nom;
    QString valeur;
};

// Quotes are stripped only when the same quote character opens and closes a value of at least two
// characters: 'a' gives a, while "a' and a lone " are kept unchanged.
QString sansGuillemets(const QString& valeur) {
    if (valeur.size() >= 2) {
        const QChar c = valeur.front();
        if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && valeur.back() == c)
            return valeur.mid(1, valeur.size() - 2);
    }
    return valeur;
}

// Example: "[ Sec ] x" gives section Sec, and a header without ']' takes the rest of the line. "a
// = 'b'" gives key a with value b. A line starting with ';', or with no '=' or a leading one, is
// Autre and is kept untouched by every edit.
Ligne analyser(const QString& texte) {
    Ligne l;
    const QString t = texte.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype fin = t.indexOf(QLatin1Char(']'));
        l.genre = Genre::Section;
        l.nom = (fin < 0 ? t.mid(1) : t.mid(1, fin - 1)).trimmed();
        return l;
    }
    const qsizetype egal = t.indexOf(QLatin1Char('='));
    if (t.startsWith(QLatin1Char(';')) || egal <= 0)
        return l;
    l.nom = t.left(egal).trimmed();
    if (l.nom.isEmpty())
        return l;
    l.genre = Genre::Cle;
    l.valeur = sansGuillemets(t.mid(egal + 1).trimmed());
    return l;
}

// Names given by the caller are trimmed like the names read from the file.
bool memeNom(const QString& lu, const QString& demande) {
    return lu.compare(demande.trimmed(), Qt::CaseInsensitive) == 0;
}

// Calls visiter(index, line) for every line of the sections named section (all of them,
// Windows merges the sections repeated in a file), headers excluded.
template <class F> void parcourirSection(const Contenu& c, const QString& section, F visiter) {
    // Each header switches dedans on or off, so all repeated sections of the name are visited. A
    // visitor that returns false stops the whole walk, not just the current section.
    bool dedans = false;
    for (qsizetype i = 0; i < c.lignes.size(); ++i) {
        const Ligne l = analyser(c.lignes.at(i));
        if (l.genre == Genre::Section)
            dedans = memeNom(l.nom, section);
        else if (dedans && !visiter(i, l))
            return;
    }
}

qsizetype indexSection(const Contenu& c, const QString& section) {
    for (qsizetype i = 0; i < c.lignes.size(); ++i) {
        const Ligne l = analyser(c.lignes.at(i));
        if (l.genre == Genre::Section && memeNom(l.nom, section))
            return i;
    }
    return -1;
}

// Where a new key of the section at index debut goes: after its last non-blank line.
qsizetype finSection(const Contenu& c, qsizetype debut) {
    // Example: header at 2, "a=1" at 3, a blank line at 4 and "[B]" at 5 give 4. The new key then
    // goes before the blank line that separates the sections. An empty section gives debut + 1.
    qsizetype derniere = debut;
    for (qsizetype i = debut + 1; i < c.lignes.size(); ++i) {
        if (analyser(c.lignes.at(i)).genre == Genre::Section)
            break;
        if (!c.lignes.at(i).trimmed().isEmpty())
            derniere = i;
    }
    return derniere + 1;
}

// Half of a surrogate pair: UTF-16 that no text can be written back from.
bool demiPaire(const QString& texte) {
    // A high surrogate followed by a low one is a valid pair and both are skipped; any other
    // surrogate is a lone half.
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i).isHighSurrogate() && i + 1 < texte.size() &&
            texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (texte.at(i).isSurrogate())
            return true;
    }
    return false;
}

// A file saved in UTF-8 without a byte order mark (by an editor, or copied from another
// system): bytes above 127 that form valid UTF-8 throughout are read as UTF-8. Plain ASCII reads
// the same either way; text in the code page almost never forms valid UTF-8.
bool utf8SansBom(const QByteArray& octets, QString& texte) {
    // Pure ASCII returns false so that the code-page branch decodes it, and the encoding stays
    // Cp1252.
    if (std::all_of(octets.begin(), octets.end(), [](char o) { return uchar(o) < 0x80; }))
        return false;
    QStringDecoder d(QStringDecoder::Utf8);
    texte = d.decode(octets);
    return !d.hasError();
}

} // namespace

Contenu FichierIni::decoder(const QByteArray& octets) {
    Contenu c;
    QString texte;
    // The byte order marks are tested first. UTF-16 is valid only with an even byte count
    // (two-byte mark plus whole code units) and no lone surrogate.
    if (octets.startsWith("\xFF\xFE")) {
        c.encodage = Encodage::Utf16;
        QStringDecoder d(QStringDecoder::Utf16LE);
        texte = d.decode(octets.mid(2));
        c.texteValide = !d.hasError() && octets.size() % 2 == 0 && !demiPaire(texte);
    } else if (octets.startsWith("\xEF\xBB\xBF")) {
        c.encodage = Encodage::Utf8;
        QStringDecoder d(QStringDecoder::Utf8);
        texte = d.decode(octets.mid(3));
        c.texteValide = !d.hasError();
    } else if (!utf8SansBom(octets, texte)) {
        texte = Cp1252::decoder(octets);
    } else if (!FichierIni::representable(texte, Encodage::Cp1252)) {
        // Written back in the code page, such a text would lose characters.
        c.texteValide = false;
    }
    // Splitting on LF and chopping one CR accepts both CR LF and bare LF endings.
    c.lignes = texte.split(QLatin1Char('\n'));
    for (QString& l : c.lignes)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // The final line ending leaves one empty element. Removing it makes the round trip exact:
    // "a\r\nb\r\n" gives ["a","b"], and encoder writes the same bytes back.
    if (!c.lignes.isEmpty() && c.lignes.last().isEmpty())
        c.lignes.removeLast();
    return c;
}

// Every line, including the last, gets CR LF. Cp1252 leaves the switch and is encoded after it.
QByteArray FichierIni::encoder(const Contenu& contenu) {
    QString texte;
    for (const QString& l : contenu.lignes)
        texte += l + QLatin1String("\r\n");
    switch (contenu.encodage) {
    case Encodage::Utf16: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(texte));
    }
    case Encodage::Utf8:
        return QByteArray("\xEF\xBB\xBF") + texte.toUtf8();
    case Encodage::Cp1252:
        break;
    }
    return Cp1252::encoder(texte);
}

// Both UTF encodings can carry any character, so only the code page is checked, one character at a
// time.
bool FichierIni::representable(const QString& texte, Encodage encodage) {
    if (encodage != Encodage::Cp1252)
        return true;
    for (QChar c : texte)
        if (!Cp1252::representable(c))
            return false;
    return true;
}

bool FichierIni::lire(const Contenu& contenu, const QString& section, const QString& cle,
                      QString& valeur) {
    bool trouve = false;
    // The lambda returns !trouve, so the walk stops at the first matching key. Later duplicates
    // are ignored, even those in a repeated section.
    parcourirSection(contenu, section, [&](qsizetype, const Ligne& l) {
        if (l.genre == Genre::Cle && memeNom(l.nom, cle)) {
            valeur = l.valeur;
            trouve = true;
        }
        return !trouve;
    });
    return trouve;
}

namespace {
// Keeps the first spelling of each name, without regard to case, in one pass.
class TNomsUniques {
public:
    void ajouter(const QString& nom) {
        // Case folding makes "Key" and "KEY" one entry, and the spelling seen first is the one
        // listed.
        const QString cle = nom.toCaseFolded();
        if (m_vus.contains(cle))
            return;
        m_vus.insert(cle);
        m_noms.append(nom);
    }
    const QStringList& noms() const { return m_noms; }

private:
    QSet<QString> m_vus;
    QStringList m_noms;
};
} // namespace

QStringList FichierIni::sections(const Contenu& contenu) {
    TNomsUniques noms;
    for (const QString& texte : contenu.lignes) {
        const Ligne l = analyser(texte);
        if (l.genre == Genre::Section)
            noms.ajouter(l.nom);
    }
    return noms.noms();
}

QStringList FichierIni::cles(const Contenu& contenu, const QString& section) {
    TNomsUniques noms;
    parcourirSection(contenu, section, [&](qsizetype, const Ligne& l) {
        if (l.genre == Genre::Cle)
            noms.ajouter(l.nom);
        return true;
    });
    return noms.noms();
}

// An existing key keeps the spelling of its name in the file, but its whole line is rebuilt, so
// spaces around '=' and quotes are lost. Example: "Nom=1" written as ("nom", "1") rebuilds
// "Nom=1", an identical line, and returns false.
bool FichierIni::ecrire(Contenu& contenu, const QString& section, const QString& cle,
                        const QString& valeur) {
    qsizetype existante = -1;
    QString nomEcrit;
    parcourirSection(contenu, section, [&](qsizetype i, const Ligne& l) {
        if (l.genre == Genre::Cle && memeNom(l.nom, cle)) {
            existante = i;
            nomEcrit = l.nom;
        }
        return existante < 0;
    });
    if (existante >= 0) {
        const QString ligne = nomEcrit + QLatin1Char('=') + valeur;
        if (contenu.lignes.at(existante) == ligne)
            return false;
        contenu.lignes[existante] = ligne;
        return true;
    }
    // A new key uses the caller's name as given and goes into the first section of that name.
    const QString ligne = cle + QLatin1Char('=') + valeur;
    const qsizetype debut = indexSection(contenu, section);
    if (debut >= 0) {
        contenu.lignes.insert(finSection(contenu, debut), ligne);
        return true;
    }
    // A new section is separated from the text above it by a blank line, unless the list is empty
    // or already ends blank.
    if (!contenu.lignes.isEmpty() && !contenu.lignes.last().trimmed().isEmpty())
        contenu.lignes.append(QString());
    contenu.lignes.append(QLatin1Char('[') + section + QLatin1Char(']'));
    contenu.lignes.append(ligne);
    return true;
}

// Every occurrence of the key is marked, in all repeated sections, and the kept lines are then
// copied in one pass.
bool FichierIni::supprimerCle(Contenu& contenu, const QString& section, const QString& cle) {
    QList<bool> aRetirer(contenu.lignes.size(), false);
    bool change = false;
    parcourirSection(contenu, section, [&](qsizetype i, const Ligne& l) {
        if (l.genre == Genre::Cle && memeNom(l.nom, cle))
            aRetirer[i] = change = true;
        return true;
    });
    if (!change)
        return false;
    QStringList gardees;
    gardees.reserve(contenu.lignes.size());
    for (qsizetype i = 0; i < contenu.lignes.size(); ++i)
        if (!aRetirer.at(i))
            gardees.append(contenu.lignes.at(i));
    contenu.lignes = gardees;
    return true;
}

// Each matching header and every line up to the next header are dropped, for every repeated
// section. Lines before the first header are kept because dedans starts false.
bool FichierIni::supprimerSection(Contenu& contenu, const QString& section) {
    QStringList gardees;
    bool dedans = false, change = false;
    for (const QString& texte : contenu.lignes) {
        const Ligne l = analyser(texte);
        if (l.genre == Genre::Section)
            dedans = memeNom(l.nom, section);
        if (dedans)
            change = true;
        else
            gardees.append(texte);
    }
    contenu.lignes = gardees;
    return change;
}
