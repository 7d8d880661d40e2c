/*
 * Moves a practice's parameter tables between the database and a JSON file, and compares or
 * imports them. TLectureParametres reads every part of TablesParametres in one transaction into
 * TPartieLue buffers, replaces the codes in link columns with the names of the rows they point to,
 * and sorts rows by name. TParametresCabinet writes those buffers straight to text, or turns them
 * into TLigneParametres on demand. A file is parsed into the same TLigneParametres and sorted the
 * same way, so each row carries a key "name#rank" that pairs it with its counterpart on the other
 * side. EcartsParametres compares rows by that key. TImport inserts, updates and optionally
 * deletes rows, turning names back into codes, inside a transaction that a preview rolls back.
 */
#include "settings/CParametresCabinet.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/JsonTexte.h"
#include "core/StrMan.h"
#include "platform/ErreursSysteme.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

namespace {

using Forme = TLienParametre::Forme;

// Keys of the file's root object. VersJson writes the same four names as literals, so both places
// must change together.
const QString kCleFormat = QStringLiteral("format");
const QString kCleLogiciel = QStringLiteral("logiciel");
const QString kCleUtilisateurs = QStringLiteral("utilisateurs");
const QString kCleTables = QStringLiteral("tables");

// Gives the compact text used as a name's key. Arrays and objects are written as they are, and a
// lone value is put in brackets: a one-column name "A" gives ["A"], the same shape that
// TLectureParametres::identite builds. Codes, CodeDe and the import's lookups rely on these texts
// matching byte for byte.
QByteArray compactOctets(const QJsonValue& v) {
    if (v.isArray() || v.isObject())
        return JsonTexte::Compact(v);
    // A lone value: wrapped so that "1" and 1 stay apart.
    QByteArray texte = "[";
    JsonTexte::AjouterValeur(texte, v, -1);
    texte += ']';
    return texte;
}

QString compact(const QJsonValue& v) {
    return QString::fromUtf8(compactOctets(v));
}

// The order of a part's rows: by their names' compact text, byte by byte, then by their values'
// (made only for the rows that share a name), then by their place; and each row's rank among
// those of its name, from 1.
struct TOrdre {
    // lignes lists row indices in sorted order. rangs is indexed by each row's original index, not
    // by its sorted place.
    QList<int> lignes;
    QList<int> rangs; // by row
};

// Sorts once by name using a cheap numeric prefix key, then sorts each run of equal names by value
// text. valeurs is called only for rows whose name is shared with another row.
template <typename Nom, typename Valeurs>
TOrdre ordreParNom(qsizetype n, Nom nom, Valeurs valeurs) {
    // The first eight bytes as a number decide most comparisons.
    struct Cle {
        quint64 debut;
        int ligne;
    };
    std::vector<Cle> cles(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArrayView texte = nom(i);
        quint64 debut = 0;
        // Bytes are shifted in most significant first, and names shorter than eight bytes are
        // padded with zero bytes. A name therefore sorts before a longer name that starts with it.
        for (qsizetype k = 0; k < 8; ++k)
            debut = debut << 8 | (k < texte.size() ? quint8(texte[k]) : 0);
        cles[i] = {debut, int(i)};
    }
    // Equal prefixes fall back to the full name, then to the row index. Equal names keep their
    // original order, and the result is the same on every run.
    std::sort(cles.begin(), cles.end(), [&nom](const Cle& a, const Cle& b) {
        if (a.debut != b.debut)
            return a.debut < b.debut;
        const int c = nom(a.ligne).compare(nom(b.ligne));
        return c != 0 ? c < 0 : a.ligne < b.ligne;
    });
    TOrdre o;
    o.lignes.reserve(n);
    for (const Cle& c : cles)
        o.lignes << c.ligne;
    o.rangs.resize(n);
    // Walks the runs of equal names; a run of one keeps its place with rank 1. Three rows named
    // ["A"] whose value texts are Y, X and Z are reordered X, Y, Z and ranked 1, 2, 3.
    for (qsizetype debut = 0; debut < n;) {
        qsizetype fin = debut + 1;
        while (fin < n && nom(o.lignes.at(fin)) == nom(o.lignes.at(debut)))
            ++fin;
        if (fin - debut > 1) {
            // Each value text is computed once per row into the hash, not at every comparison.
            QHash<int, QByteArray> v;
            for (qsizetype i = debut; i < fin; ++i)
                v.insert(o.lignes.at(i), valeurs(o.lignes.at(i)));
            std::sort(o.lignes.begin() + debut, o.lignes.begin() + fin, [&v](int a, int b) {
                const int c = v.value(a).compare(v.value(b));
                return c != 0 ? c < 0 : a < b;
            });
        }
        for (qsizetype i = debut; i < fin; ++i)
            o.rangs[o.lignes.at(i)] = int(i - debut + 1);
        debut = fin;
    }
    return o;
}

// Turns a database value into what a file holds. Null or invalid gives null, every listed integer
// type gives a JSON number, and dates and times give ISO-like texts. Byte arrays become UTF-8
// text, and anything else, a bool included, becomes the text of QVariant::toString.
QJsonValue versJson(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return double(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// A link with no condition always applies. Otherwise the condition column's value must be non-null
// and, once trimmed, among the link's values. A number is compared as integer text (2.0 as "2"),
// anything else as its string.
bool lienActifJson(const TLienParametre& l, const QJsonObject& ligne) {
    if (l.condition.isEmpty())
        return true;
    const QJsonValue v = ligne.value(l.condition);
    const QString texte = v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString();
    return !v.isNull() && l.valeurs.contains(texte.trimmed());
}

// Returns the first link on the column that applies to this row, or nullptr when none does; the
// value is then not treated as a link.
const TLienParametre* lienDe(const TTableParametres& t, const QString& colonne,
                             const QJsonObject& ligne) {
    for (const TLienParametre& l : t.liens)
        if (l.colonne == colonne && lienActifJson(l, ligne))
            return &l;
    return nullptr;
}

// The codes of a list text, or nothing when it is not a list of codes.
std::optional<QList<qint64>> codesDeListe(const QString& texte, Forme forme) {
    static const QRegularExpression virgules(QStringLiteral("^,([0-9]+,)+$"));
    static const QRegularExpression codes(QStringLiteral("^ *[0-9]+ *([,;] *[0-9]+ *)*$"));
    // The comma form needs a comma before and after every code, as in ",3,7,". The other form
    // accepts codes split by commas or semicolons, with spaces around them, as in "3; 7". Both
    // examples give [3, 7]; a text such as "3,x" gives nullopt.
    const bool ok = forme == Forme::ListeVirgules ? virgules.match(texte).hasMatch()
                                                  : codes.match(texte).hasMatch();
    if (!ok)
        return std::nullopt;
    QList<qint64> l;
    for (const QString& p :
         texte.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        l << p.trimmed().toLongLong();
    return l;
}

// Adds an s only above one: 0 and 1 stay singular, and 2 gives "2 ajouts".
QString pluriel(int n, const char* mot) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(mot) +
           (n > 1 ? QStringLiteral("s") : QString());
}

// The part's label followed by its internal name in brackets, as report headers and error messages
// show it.
QString nomPartie(const TTableParametres& t) {
    return t.libelle + QStringLiteral(" (") + t.nom + QLatin1Char(')');
}

} // namespace

// --- Reading the practice ---------------------------------------------------------------------

// A part as read from the practice, its rows as the database gave them and already in the file's
// order: the file is written straight from them, and they become TLigneParametres only when a
// caller asks for them (an export of tens of thousands of rows never does).
struct TParametresCabinet::TPartieLue {
    // A column of the file and where its value comes from.
    struct Colonne {
        QString nom;
        QByteArray entete; // "nom":
        int position = -1; // in the row read; -1: the table lacks the column (null)
        int lien = -1;     // in the row's named links; -1: the column names no row
        // When rang is set, the value is the row's rank within its rangDans group instead of a
        // column that was read.
        bool rang = false;
    };
    struct Ligne {
        qint64 code = 0;
        qsizetype debut = 0;     // of its values in valeurs
        QList<QJsonValue> liens; // the link columns' values, other rows named
        // Counted from 1 among the rows sharing the same rangDans value, in code order.
        int rang = 0;
        qsizetype nom = 0, tailleNom = 0; // its name's compact form (UTF-8) in noms
        int rangNom = 0;                  // its rank among the rows of the same name
    };
    const TTableParametres* table = nullptr;
    QStringList colonnes; // of the rows read, lower case
    QList<Colonne> fichier;
    QList<int> identite; // the name's columns, in fichier
    QList<Ligne> lignes; // those of the file, in its order
    // Every row read, those of the file and the others, one after the other: few allocations
    // for tens of thousands of rows.
    QVariantList valeurs;
    // The compact names of every row read, stored back to back; each Ligne and each Nom keeps its
    // offset and length here.
    QByteArray noms;
    struct Nom {
        qint64 code;
        qsizetype debut, taille;
    };
    QList<Nom> nomsLus; // every row read, in the order of their codes

    // Every row holds colonnes.size() values, so row l's value for column position i sits at
    // valeurs[l.debut + i].
    const QVariant& valeurEn(const Ligne& l, int position) const {
        return valeurs.at(l.debut + position);
    }
    QByteArrayView nomDe(const Ligne& l) const {
        return QByteArrayView(noms).sliced(l.nom, l.tailleNom);
    }

    // Sources are tried in order: the link value stored for the row, then the rank, then null for
    // a column the table lacks, then the converted value.
    QJsonValue valeur(const Ligne& l, const Colonne& c) const {
        if (c.lien >= 0)
            return l.liens.at(c.lien);
        if (c.rang)
            return l.rang;
        return c.position < 0 ? QJsonValue(QJsonValue::Null) : versJson(valeurEn(l, c.position));
    }

    // As versJson(v) then QJsonDocument would write it, strings and integers straight.
    static void ecrireValeur(QByteArray& sortie, const QVariant& v, int niveau) {
        const int type = v.isNull() ? QMetaType::UnknownType : v.typeId();
        if (type == QMetaType::QString) {
            JsonTexte::AjouterChaine(sortie, *static_cast<const QString*>(v.constData()));
            return;
        }
        // A double holds every integer up to 2^53 exactly, so within that range writing the
        // integer itself gives the same digits the double would. Larger integers, and the other
        // integer types, go through versJson.
        constexpr qint64 kExact = qint64(1) << 53;
        switch (type) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong: {
            const qint64 n = v.toLongLong();
            if (n >= -kExact && n <= kExact) {
                JsonTexte::AjouterEntier(sortie, n);
                return;
            }
            break;
        }
        default:
            break;
        }
        JsonTexte::AjouterValeur(sortie, versJson(v), niveau);
    }

    // Writes into sortie the text of what valeur(l, c) returns, without building a QJsonValue for
    // plain columns.
    void ecrire(QByteArray& sortie, const Ligne& l, const Colonne& c, int niveau) const {
        if (c.lien >= 0)
            JsonTexte::AjouterValeur(sortie, l.liens.at(c.lien), niveau);
        else if (c.rang)
            JsonTexte::AjouterEntier(sortie, l.rang);
        else if (c.position < 0)
            sortie += "null";
        else
            ecrireValeur(sortie, valeurEn(l, c.position), niveau);
    }

    // The row as an object; niveau as JsonTexte::AjouterValeur takes it.
    void ecrireLigne(QByteArray& sortie, const Ligne& l, int niveau) const {
        // A niveau below zero means compact output: no line breaks and no indentation, and each
        // name is written with a bare colon instead of the prepared entete.
        const bool compact = niveau < 0;
        sortie += compact ? "{" : "{\n";
        for (qsizetype i = 0; i < fichier.size(); ++i) {
            const Colonne& c = fichier.at(i);
            JsonTexte::AjouterRetrait(sortie, niveau + 1);
            if (compact) {
                JsonTexte::AjouterChaine(sortie, c.nom);
                sortie += ':';
            } else {
                sortie += c.entete;
            }
            ecrire(sortie, l, c, compact ? -1 : niveau + 1);
            // Separators go only between columns. An indented row also ends its last column with a
            // line break before the closing brace.
            if (i + 1 < fichier.size())
                sortie += compact ? "," : ",\n";
            else if (!compact)
                sortie += '\n';
        }
        JsonTexte::AjouterRetrait(sortie, niveau);
        sortie += '}';
    }

    // The row's whole compact text; trier uses it to order rows that share a name.
    QByteArray compacte(const Ligne& l) const {
        QByteArray texte;
        ecrireLigne(texte, l, -1);
        return texte;
    }

    // stockee keeps every column read, the key and excluded columns included, under its lower-case
    // name and as the database gave it; modifier and absentes take the history's old values from
    // it. The key is the name's compact text, then '#', then the rank among rows of that name:
    // ["A"]#2.
    TLigneParametres ligne(const Ligne& l) const {
        TLigneParametres r;
        r.code = l.code;
        for (const Colonne& c : fichier)
            r.valeurs.insert(c.nom, valeur(l, c));
        if (identite.size() == 1) {
            r.identite = valeur(l, fichier.at(identite.first()));
        } else {
            QJsonArray a;
            for (int i : identite)
                a.append(valeur(l, fichier.at(i)));
            r.identite = a;
        }
        r.cle = QString::fromUtf8(nomDe(l)) + QLatin1Char('#') + QString::number(l.rangNom);
        for (qsizetype i = 0; i < colonnes.size(); ++i)
            r.stockee.insert(colonnes.at(i), valeurEn(l, int(i)));
        return r;
    }
};

class TLectureParametres {
public:
    // Before anything is read, m_cibles gathers every part that some link of any part points to.
    TLectureParametres(TCConnexion& connexion, TParametresCabinet& p)
        : m_connexion(connexion), m_p(p) {
        for (const TTableParametres& t : TablesParametres())
            for (const TLienParametre& l : t.liens)
                m_cibles.insert(l.cible);
    }

    // In one transaction: the parts agree with each other, and Firebird writes its header once
    // rather than at every table.
    void lire() {
        const int ticket = m_connexion.StartTransaction(QStringLiteral("Lecture des paramètres"));
        try {
            for (const TTableParametres& t : TablesParametres())
                lirePartie(t);
        } catch (...) {
            // Any failure rolls back the transaction and passes the exception on; the commit
            // happens only after every part has been read.
            m_connexion.Rollback(ticket);
            throw;
        }
        m_connexion.Commit(ticket);
    }

private:
    using Partie = TParametresCabinet::TPartieLue;
    using Ligne = Partie::Ligne;

    void lireTable(const TTableParametres& t, Partie& p) {
        // In the order of the codes, sorted here: Firebird would sort or walk the key's index.
        QString sql = QStringLiteral("SELECT * FROM ") + t.table;
        if (!t.filtre.isEmpty())
            sql += QStringLiteral(" WHERE ") + t.filtre;
        QSqlQuery q(m_connexion.base());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw EErreur(QStringLiteral("Lecture de la table ") + t.table +
                          QStringLiteral(" impossible : ") + q.lastError().text());
        const QSqlRecord r = q.record();
        // Column names are trimmed and lower-cased here, and every lookup by column name in the
        // part uses this form.
        for (int i = 0; i < r.count(); ++i)
            p.colonnes << r.fieldName(i).trimmed().toLower();
        const int iCle = int(p.colonnes.indexOf(t.cle));
        const int n = int(p.colonnes.size());
        while (q.next()) {
            Ligne l;
            l.debut = p.valeurs.size();
            for (int i = 0; i < n; ++i)
                p.valeurs << q.value(i);
            // A table without the key column gives code 0 to every row, and the stable sort then
            // keeps the order in which the database returned them.
            l.code = iCle < 0 ? 0 : p.valeurs.at(l.debut + iCle).toLongLong();
            p.lignes << l;
        }
        std::stable_sort(p.lignes.begin(), p.lignes.end(),
                         [](const Ligne& a, const Ligne& b) { return a.code < b.code; });
    }

    // The file's columns: the name's, the rank, then every column read but the key and those
    // kept out, in the order of their names (a JSON object's).
    void colonnesFichier(const TTableParametres& t, Partie& p) {
        QStringList noms;
        for (const QString& c : t.identite)
            if (c != kRang)
                noms << c;
        const bool rang = !t.rangDans.isEmpty();
        for (const QString& c : p.colonnes)
            if (c != t.cle && !t.exclues.contains(c) && !ColonneSecrete(c) && !noms.contains(c))
                noms << c;
        if (rang && !noms.contains(kRang))
            noms << kRang;
        std::sort(noms.begin(), noms.end());
        for (const QString& c : noms) {
            Partie::Colonne col;
            col.nom = c;
            JsonTexte::AjouterChaine(col.entete, c);
            col.entete += ": ";
            col.position = int(p.colonnes.indexOf(c));
            // A column of the table by that name, written to the file, wins over the rank.
            col.rang = rang && c == kRang &&
                       !(col.position >= 0 && !t.exclues.contains(c) && !ColonneSecrete(c));
            // Several links may name the same column under different conditions, but the column
            // still gets only one slot in m_colonnesLiens. The slot's index is where each row's
            // liens holds its value.
            for (const TLienParametre& l : t.liens)
                if (l.colonne == c && col.lien < 0) {
                    col.lien = int(m_colonnesLiens.size());
                    m_colonnesLiens << c;
                }
            p.fichier << col;
        }
        // For each name column, identite holds its index in noms. This is also its index in
        // fichier, because noms is sorted before fichier is built.
        for (const QString& c : t.identite)
            p.identite << int(noms.indexOf(c));
    }

    const QVariant& valeurLue(const Partie& p, const Ligne& l, const QString& colonne) const {
        // A column missing from the table reads as a null QVariant. The QVariant is static so that
        // the returned reference stays valid.
        static const QVariant absente;
        const qsizetype i = p.colonnes.indexOf(colonne);
        return i < 0 ? absente : p.valeurEn(l, int(i));
    }

    // Same rule as lienActifJson, applied to the raw value: a number is compared through
    // QVariant::toString, so 2 is compared as "2".
    bool lienActif(const TLienParametre& lien, const Partie& p, const Ligne& l) const {
        if (lien.condition.isEmpty())
            return true;
        const QVariant& v = valeurLue(p, l, lien.condition);
        return !v.isNull() && lien.valeurs.contains(v.toString().trimmed());
    }

    // A code of another part as its name: the name when the row exists, else the number.
    QJsonValue nommer(const QString& cible, const QVariant& code) {
        if (code.isNull())
            return QJsonValue::Null;
        // m_noms only holds names for parts already read. A target read later, or a code with no
        // row, leaves the number: 12 with no row 12 in the target gives 12.
        const auto& noms = m_noms[cible];
        const auto n = noms.constFind(code.toLongLong());
        return n == noms.cend() ? versJson(code) : *n;
    }

    // A code link becomes one name. A list link becomes an array of names only when its text
    // parses as codes and every code has a row. With rows 3 and 7 named "A" and "B", ",3,7," gives
    // ["A","B"]; it stays ",3,7," if row 7 is missing.
    QJsonValue valeurLien(const TLienParametre& l, const QVariant& v) {
        if (l.forme == Forme::Code)
            return nommer(l.cible, v);
        if (v.isNull())
            return QJsonValue::Null;
        const QString texte = versJson(v).toString();
        const auto codes = codesDeListe(texte, l.forme);
        if (!codes)
            return texte;
        const auto& connus = m_noms[l.cible];
        QJsonArray noms;
        for (qint64 c : *codes) {
            const auto n = connus.constFind(c);
            if (n == connus.cend())
                return texte; // a list naming a row that is not there stays as it is
            noms.append(*n);
        }
        return noms;
    }

    // The first link that applies to this row's column decides the value; with no such link, the
    // column's plain value is used.
    QJsonValue valeur(const TTableParametres& t, const QString& colonne, const Partie& p,
                      const Ligne& l) {
        for (const TLienParametre& lien : t.liens)
            if (lien.colonne == colonne && lienActif(lien, p, l))
                return valeurLien(lien, valeurLue(p, l, colonne));
        return versJson(valeurLue(p, l, colonne));
    }

    // The name of a row as a value, for the rows that point to it: worked out before the part's
    // other columns, since a part may point to its own rows.
    QJsonValue nom(const TTableParametres& t, const Partie& p, const Ligne& l) {
        QJsonArray a;
        for (const QString& c : t.identite)
            a.append(c == kRang ? QJsonValue(l.rang) : valeur(t, c, p, l));
        return t.identite.size() == 1 ? a.first() : QJsonValue(a);
    }

    // The compact text of the name, as TParametresCabinet::NomCompact writes it, after the
    // others in p.noms.
    static void identite(Partie& p, Ligne& l) {
        l.nom = p.noms.size();
        const Partie::Colonne* seule =
            p.identite.size() == 1 ? &p.fichier.at(p.identite.first()) : nullptr;
        // Only a single-column name whose link value is an array or an object is written as it is;
        // anything else goes in brackets. "A" gives ["A"], and a two-column name "A", 3 gives
        // ["A",3]. Every row, whether kept or not, is appended to nomsLus in the order of lignes,
        // which is code order.
        if (seule && seule->lien >= 0 &&
            (l.liens.at(seule->lien).isArray() || l.liens.at(seule->lien).isObject())) {
            JsonTexte::AjouterValeur(p.noms, l.liens.at(seule->lien), -1);
        } else {
            p.noms += '[';
            for (qsizetype i = 0; i < p.identite.size(); ++i) {
                if (i > 0)
                    p.noms += ',';
                p.ecrire(p.noms, l, p.fichier.at(p.identite.at(i)), -1);
            }
            p.noms += ']';
        }
        l.tailleNom = p.noms.size() - l.nom;
        p.nomsLus.append({l.code, l.nom, l.tailleNom});
    }

    // Without the users, a user's own rows stay out, and the rows they name.
    bool ecrite(const TTableParametres& t, const Partie& p, const Ligne& l) {
        // A row whose mnemonic marks a secret option is never written, whether users are included
        // or not.
        if (t.optionsSecretes && TCTOpt_Param_Medecin::MnemoniqueSecrete(
                                     valeurLue(p, l, QStringLiteral("mnemonique")).toString()))
            return false;
        // Without users, a row owned by someone other than a service account stays out of the
        // file. An owner of 0 or below counts as no owner.
        if (!m_p.m_avecUtilisateurs && !t.proprietaire.isEmpty()) {
            const qint64 proprietaire = valeurLue(p, l, t.proprietaire).toLongLong();
            if (proprietaire > 0 && !m_comptesService.contains(proprietaire))
                return false;
        }
        // A row named by a row left out of the file goes with it.
        for (const TLienParametre& lien : t.liens) {
            if (!t.identite.contains(lien.colonne) || lien.forme != Forme::Code)
                continue;
            const QVariant& code = valeurLue(p, l, lien.colonne);
            if (!code.isNull() && m_absents.value(lien.cible).contains(code.toLongLong()))
                return false;
        }
        return true;
    }

    void lirePartie(const TTableParametres& t) {
        auto p = std::make_shared<Partie>();
        p->table = &t;
        lireTable(t, *p);
        // colonnesFichier rebuilds m_colonnesLiens for each part, and each row's liens follows its
        // order.
        m_colonnesLiens.clear();
        colonnesFichier(t, *p);
        QHash<qint64, int> rangs;
        // Ranks are counted per rangDans value, in code order, over every row read and before any
        // row is left out. Codes 10 and 11 sharing the rangDans value 5 get ranks 1 and 2.
        for (Ligne& l : p->lignes)
            if (!t.rangDans.isEmpty())
                l.rang = ++rangs[valeurLue(*p, l, t.rangDans).toLongLong()];
        // The names first, for the parts other rows point to.
        if (m_cibles.contains(t.nom))
            for (const Ligne& l : p->lignes)
                m_noms[t.nom].insert(l.code, nom(t, *p, l));
        // Service accounts are taken from the part named here, and only affect parts read after
        // it.
        if (t.nom == QLatin1String("GLB_MEDECIN"))
            noterComptesService(*p);
        QList<Ligne> ecrites;
        p->nomsLus.reserve(p->lignes.size());
        // liens are filled before identite is called, because identite reads them for a linked
        // name. identite runs for every row, so nomsLus also covers rows that then stay out, and
        // their names still resolve to codes during an import.
        for (Ligne& l : p->lignes) {
            for (const QString& c : m_colonnesLiens)
                l.liens << valeur(t, c, *p, l);
            identite(*p, l);
            // A users' part read without users keeps none of its rows but is still recorded; Lire
            // then removes it from m_lues.
            if (t.utilisateurs && !m_p.m_avecUtilisateurs)
                continue;
            if (!ecrite(t, *p, l)) {
                // Left-out codes are remembered for the parts read after this one (see ecrite).
                m_absents[t.nom].insert(l.code);
                continue;
            }
            ecrites << std::move(l);
        }
        p->lignes = std::move(ecrites);
        trier(*p);
        // Both maps hold the same part. materialiser releases it from m_lues and indexerCodes from
        // m_nomsLus; it is freed once neither map holds it.
        m_p.m_lues.insert(t.nom, p);
        m_p.m_nomsLus.insert(t.nom, p);
    }

    // Rows in the order of their names, then of their values (compact texts, byte by byte),
    // then of their codes; rows with the same name are told apart by their rank among them.
    static void trier(Partie& p) {
        const TOrdre o = ordreParNom(
            p.lignes.size(), [&p](qsizetype i) { return p.nomDe(p.lignes.at(i)); },
            [&p](qsizetype i) { return p.compacte(p.lignes.at(i)); });
        QList<Ligne> triees;
        triees.reserve(p.lignes.size());
        for (int i : o.lignes) {
            triees << std::move(p.lignes[i]);
            // rangNom is the rank computed for the row's original index, carried with the row into
            // the sorted list.
            triees.last().rangNom = o.rangs.at(i);
        }
        p.lignes = std::move(triees);
    }

    void noterComptesService(const Partie& p) {
        for (const Ligne& l : p.lignes) {
            // A row whose trimmed, lower-case nom matches one of the two names tested here counts
            // as a service account. Rows these accounts own stay in a file written without users.
            const QString nom =
                valeurLue(p, l, QStringLiteral("nom")).toString().trimmed().toLower();
            if (nom == QLatin1String("superviseur") || nom == QLatin1String("doctor"))
                m_comptesService.insert(l.code);
        }
    }

    TCConnexion& m_connexion;
    TParametresCabinet& m_p;
    QSet<QString> m_cibles;      // the parts other rows point to
    QStringList m_colonnesLiens; // of the part being read
    // Part, then code, then that row's name as JSON, for the parts that other rows point to.
    QHash<QString, QHash<qint64, QJsonValue>> m_noms;
    // Part, then the codes of its rows left out of the file.
    QHash<QString, QSet<qint64>> m_absents;
    QSet<qint64> m_comptesService;
};

TParametresCabinet TParametresCabinet::Lire(TCConnexion& connexion, bool avecUtilisateurs) {
    TParametresCabinet p;
    p.m_avecUtilisateurs = avecUtilisateurs;
    // m_logiciel records the program and its file version. A file read back keeps whatever text it
    // was written with.
    p.m_logiciel = QStringLiteral("TavAdmin ") + VersionFichier();
    TLectureParametres(connexion, p).lire();
    // Without users, users' parts are removed from m_lues, so they are neither written nor
    // compared. They stay in m_nomsLus, so Codes can still resolve their names.
    for (auto it = p.m_lues.begin(); it != p.m_lues.end();) {
        const TTableParametres* t = TableParametres(it.key());
        it = t->utilisateurs && !avecUtilisateurs ? p.m_lues.erase(it) : std::next(it);
    }
    return p;
}

// Rows in the order of their names, then of their values; rows with the same name are told
// apart by their rank among them.
void TParametresCabinet::trier() {
    for (auto it = m_parties.begin(); it != m_parties.end(); ++it) {
        QList<TLigneParametres>& lignes = it.value();
        // For file rows, the name text is compactOctets of identite and the value text is that of
        // the whole object. Each key "name#rank" is therefore built the way the reader builds it,
        // and the two sides match only while both write a name the same way.
        QList<QByteArray> noms;
        noms.reserve(lignes.size());
        for (const TLigneParametres& l : lignes)
            noms << compactOctets(l.identite);
        const TOrdre o = ordreParNom(
            lignes.size(), [&noms](qsizetype i) { return QByteArrayView(noms.at(i)); },
            [&lignes](qsizetype i) { return compactOctets(lignes.at(i).valeurs); });
        QList<TLigneParametres> triees;
        triees.reserve(lignes.size());
        for (int i : o.lignes) {
            triees << std::move(lignes[i]);
            triees.last().cle =
                QString::fromUtf8(noms.at(i)) + QLatin1Char('#') + QString::number(o.rangs.at(i));
        }
        lignes = std::move(triees);
    }
}

// Every part at once: the rows handed out afterwards stay where they are, whatever part a caller
// asks for next.
void TParametresCabinet::materialiser() const {
    for (auto lue = m_lues.cbegin(); lue != m_lues.cend(); ++lue) {
        // This const method changes m_parties and m_lues. Each part's rows are rebuilt from its
        // buffer, then every buffer is released, so the rebuild runs once per object.
        QList<TLigneParametres>& lignes = m_parties[lue.key()];
        lignes.clear();
        lignes.reserve((*lue)->lignes.size());
        for (const TPartieLue::Ligne& l : (*lue)->lignes)
            lignes << (*lue)->ligne(l);
    }
    m_lues.clear();
}

const QList<TLigneParametres>& TParametresCabinet::Lignes(const QString& partie) const {
    // A part that was never read or loaded gives a shared empty list.
    static const QList<TLigneParametres> aucune;
    if (!m_lues.isEmpty())
        materialiser();
    const auto it = m_parties.constFind(partie);
    return it == m_parties.cend() ? aucune : *it;
}

QString TParametresCabinet::NomCompact(const QJsonValue& identite) {
    return compact(identite);
}

// Every row read, those left out of the file too: name (compact) -> code, the first one.
void TParametresCabinet::indexerCodes() const {
    for (auto it = m_nomsLus.cbegin(); it != m_nomsLus.cend(); ++it) {
        QHash<QString, qint64>& codes = m_codes[it.key()];
        const TPartieLue& p = **it;
        codes.reserve(p.nomsLus.size());
        for (const TPartieLue::Nom& n : p.nomsLus) {
            const QString nom = QString::fromUtf8(p.noms.constData() + n.debut, n.taille);
            // nomsLus is in code order, so among rows sharing a name the lowest code wins: two
            // rows named ["A"] with codes 4 and 9 give 4.
            if (!codes.contains(nom))
                codes.insert(nom, n.code);
        }
    }
    // Once the names are indexed they are dropped, and later calls find nothing to add. An object
    // read from a file has no nomsLus, so its Codes stays empty.
    m_nomsLus.clear();
}

const QHash<QString, QHash<QString, qint64>>& TParametresCabinet::Codes() const {
    indexerCodes();
    return m_codes;
}

qint64 TParametresCabinet::CodeDe(const QString& partie, const QJsonValue& identite) const {
    indexerCodes();
    // Gives 0 when the part or the name is unknown.
    return m_codes.value(partie).value(compact(identite), 0);
}

// --- The file -------------------------------------------------------------------------------

// Written as QJsonDocument::toJson (Indented) writes the document, without building it: the
// parts read from a practice straight from their rows.
QByteArray TParametresCabinet::VersJson() const {
    QStringList parties = m_parties.keys();
    for (auto it = m_lues.cbegin(); it != m_lues.cend(); ++it)
        parties << it.key();
    // Sorting the parts, and writing the four root keys in a fixed alphabetical order, gives the
    // same key order QJsonDocument writes, since QJsonObject keeps its keys sorted.
    std::sort(parties.begin(), parties.end());
    qsizetype lignes = 0;
    for (const auto& p : m_lues)
        lignes += p->lignes.size();
    QByteArray json;
    // Reserves 160 bytes per buffered row plus 4096 bytes. The figure only saves reallocations;
    // the text is the same whatever it is.
    json.reserve(160 * lignes + 4096);
    json += "{\n    \"format\": ";
    JsonTexte::AjouterEntier(json, kFormat);
    json += ",\n    \"logiciel\": ";
    JsonTexte::AjouterChaine(json, m_logiciel);
    json += ",\n    \"tables\": {\n";
    for (qsizetype i = 0; i < parties.size(); ++i) {
        JsonTexte::AjouterRetrait(json, 2);
        JsonTexte::AjouterChaine(json, parties.at(i));
        json += ": [\n";
        const auto lue = m_lues.constFind(parties.at(i));
        // A part still buffered is written from its raw rows; a materialised part, or one loaded
        // from a file, is written from each row's object.
        if (lue != m_lues.cend()) {
            const TPartieLue& p = **lue;
            for (qsizetype l = 0; l < p.lignes.size(); ++l) {
                JsonTexte::AjouterRetrait(json, 3);
                p.ecrireLigne(json, p.lignes.at(l), 3);
                json += l + 1 < p.lignes.size() ? ",\n" : "\n";
            }
        } else {
            // A part not found in m_lues comes from m_parties, since the merged list only holds
            // names taken from the two maps.
            const QList<TLigneParametres>& lignes = *m_parties.constFind(parties.at(i));
            for (qsizetype l = 0; l < lignes.size(); ++l) {
                JsonTexte::AjouterRetrait(json, 3);
                JsonTexte::AjouterValeur(json, lignes.at(l).valeurs, 3);
                json += l + 1 < lignes.size() ? ",\n" : "\n";
            }
        }
        JsonTexte::AjouterRetrait(json, 2);
        json += i + 1 < parties.size() ? "],\n" : "]\n";
    }
    JsonTexte::AjouterRetrait(json, 1);
    // Closes tables at level 1, then writes utilisateurs last, because it sorts after tables.
    json += "},\n    \"utilisateurs\": ";
    json += m_avecUtilisateurs ? "true" : "false";
    json += "\n}\n";
    return json;
}

void TParametresCabinet::EcrireFichier(const QString& chemin) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file unchanged. The whole text is built before the file is opened.
    QSaveFile f(chemin);
    const QByteArray octets = VersJson();
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
        throw EErreur(QStringLiteral("Impossible d'écrire le fichier « ") + chemin +
                      QStringLiteral(" » : ") + TexteErreurFichier(f));
}

namespace {

[[noreturn]] void fichierIllisible(const QString& nomFichier, const QString& raison) {
    throw EErreur(QStringLiteral("Le fichier « ") + nomFichier +
                  QStringLiteral(" » n'est pas un fichier de paramètres de TavAdmin : ") + raison);
}

// A name column missing from the row becomes null, so every row gets a name: with identite [a, b]
// and only a set to "X", the name is ["X", null].
QJsonValue identiteFichier(const TTableParametres& t, const QJsonObject& valeurs) {
    if (t.identite.size() == 1)
        return valeurs.value(t.identite.first()).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                               : valeurs.value(t.identite.first());
    QJsonArray a;
    for (const QString& c : t.identite) {
        const QJsonValue v = valeurs.value(c);
        a.append(v.isUndefined() ? QJsonValue(QJsonValue::Null) : v);
    }
    return a;
}

} // namespace

TParametresCabinet TParametresCabinet::DepuisJson(const QByteArray& octets,
                                                  const QString& nomFichier) {
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(octets, &erreur);
    // The parser's offset counts from zero; the message shows it counting from 1.
    if (erreur.error != QJsonParseError::NoError)
        fichierIllisible(nomFichier, QStringLiteral("le texte JSON est incorrect au caractère ") +
                                         QString::number(erreur.offset + 1) + QLatin1Char('.'));
    const QJsonObject racine = doc.object();
    // A document that is not an object gives an empty root here, so it fails the same check.
    if (!doc.isObject() || !racine.value(kCleTables).isObject())
        fichierIllisible(nomFichier, QStringLiteral("la liste des tables manque."));
    const QJsonValue format = racine.value(kCleFormat);
    // The format must equal kFormat exactly. Any other number, or no number at all, stops the read
    // before any row is read.
    if (!format.isDouble() || format.toDouble() != kFormat)
        throw EErreur(
            QStringLiteral("Le fichier « ") + nomFichier + QStringLiteral(" » est au format ") +
            (format.isDouble() ? QString::number(format.toDouble()) : QStringLiteral("inconnu")) +
            QStringLiteral(" ; cette version de TavAdmin lit le format ") +
            QString::number(kFormat) + QStringLiteral(". Rien n'a été lu."));
    TParametresCabinet p;
    // utilisateurs and logiciel are optional: when missing they read as false and as an empty
    // text.
    p.m_avecUtilisateurs = racine.value(kCleUtilisateurs).toBool();
    p.m_logiciel = racine.value(kCleLogiciel).toString();
    const QJsonObject tables = racine.value(kCleTables).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // Every part name must be known and every part must be an array of objects. The first
        // fault stops the read, and its message counts rows from 1.
        const TTableParametres* t = TableParametres(it.key());
        if (!t)
            fichierIllisible(nomFichier, QStringLiteral("la table « ") + it.key() +
                                             QStringLiteral(" » n'est pas connue."));
        if (!it.value().isArray())
            fichierIllisible(nomFichier, QStringLiteral("la table « ") + it.key() +
                                             QStringLiteral(" » n'est pas une liste de lignes."));
        // A file with the users' parts is read as one with the users, whatever its flag says.
        p.m_avecUtilisateurs = p.m_avecUtilisateurs || t->utilisateurs;
        QList<TLigneParametres>& lignes = p.m_parties[t->nom];
        int n = 0;
        for (const QJsonValue& v : it.value().toArray()) {
            ++n;
            if (!v.isObject())
                fichierIllisible(nomFichier, QStringLiteral("la ligne ") + QString::number(n) +
                                                 QStringLiteral(" de la table « ") + t->nom +
                                                 QStringLiteral(" » n'est pas un objet."));
            TLigneParametres l;
            l.valeurs = v.toObject();
            l.identite = identiteFichier(*t, l.valeurs);
            lignes << l;
        }
    }
    // trier builds each row's key, which comparison and import both rely on.
    p.trier();
    return p;
}

TParametresCabinet TParametresCabinet::LireFichier(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw EErreur(QStringLiteral("Impossible de lire le fichier « ") + chemin +
                      QStringLiteral(" » : ") + TexteErreurFichier(f));
    return DepuisJson(f.readAll(), chemin);
}

// --- Texts ----------------------------------------------------------------------------------

QString TexteValeurParametre(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("(aucune valeur)");
    if (v.isString())
        return QStringLiteral("« ") + v.toString() + QStringLiteral(" »");
    // A number is written the way compact writes it, minus the brackets a lone value gets: [2.5]
    // gives 2.5.
    if (v.isDouble())
        return QString::fromUtf8(compact(v).toUtf8().mid(1).chopped(1));
    if (v.isBool())
        return v.toBool() ? QStringLiteral("vrai") : QStringLiteral("faux");
    // Arrays are shown element by element, between brackets and joined by a comma and a space.
    QStringList l;
    for (const QJsonValue& e : v.toArray())
        l << TexteValeurParametre(e);
    return QStringLiteral("[") + l.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// A name is shown as its parts joined by " / ": ["A",3] gives A / 3. Null shows as (vide), a
// string is shown bare, and anything else is shown as TexteValeurParametre shows it.
QString TexteIdentiteParametre(const QJsonValue& v) {
    if (v.isArray()) {
        QStringList l;
        for (const QJsonValue& e : v.toArray())
            l << TexteIdentiteParametre(e);
        return l.join(QStringLiteral(" / "));
    }
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("(vide)");
    if (v.isString())
        return v.toString();
    return TexteValeurParametre(v);
}

// --- Compare --------------------------------------------------------------------------------

namespace {

QString nomLigne(const TLigneParametres& l) {
    // The rank is whatever follows the key's last '#', so a '#' inside a name does no harm. Rank 1
    // is not shown; rank 2 adds " (2e du nom)".
    const QString rang = l.cle.section(QLatin1Char('#'), -1);
    QString nom = QStringLiteral("« ") + TexteIdentiteParametre(l.identite) + QStringLiteral(" »");
    if (rang != QLatin1String("1"))
        nom += QStringLiteral(" (") + rang + QStringLiteral("e du nom)");
    return nom;
}

// Takes the union of both objects' keys, sorted, and keeps those whose values differ. A key
// missing on one side reads as undefined, which differs even from null: {x:1} and {x:1, y:null}
// give [y].
QStringList colonnesDifferentes(const QJsonObject& a, const QJsonObject& b) {
    QStringList noms = a.keys();
    for (const QString& k : b.keys())
        if (!noms.contains(k))
            noms << k;
    std::sort(noms.begin(), noms.end());
    QStringList l;
    for (const QString& k : noms)
        if (a.value(k) != b.value(k))
            l << k;
    return l;
}

} // namespace

// Rows are paired by key within each part, part by part in TablesParametres order. The pointers
// point into the lists that Lignes returns, and they stay valid while both objects live, because
// the first Lignes call builds every part at once.
QList<TEcartParametres> EcartsParametres(const TParametresCabinet& cabinet,
                                         const TParametresCabinet& fichier) {
    QList<TEcartParametres> ecarts;
    for (const TTableParametres& t : TablesParametres()) {
        // Parts that neither side has are skipped; for a part only one side has, every row is
        // reported as one-sided.
        if (!cabinet.APartie(t.nom) && !fichier.APartie(t.nom))
            continue;
        QHash<QString, const TLigneParametres*> duFichier;
        for (const TLigneParametres& l : fichier.Lignes(t.nom))
            duFichier.insert(l.cle, &l);
        QSet<QString> vues;
        for (const TLigneParametres& c : cabinet.Lignes(t.nom)) {
            const TLigneParametres* f = duFichier.value(c.cle);
            if (!f) {
                ecarts.append({TEcartParametres::Genre::SeulementCabinet,
                               t.nom,
                               nomLigne(c),
                               {},
                               &c,
                               nullptr});
                continue;
            }
            // vues lets the second loop find the file rows that no cabinet row matched.
            vues.insert(c.cle);
            const QStringList colonnes = colonnesDifferentes(c.valeurs, f->valeurs);
            if (!colonnes.isEmpty())
                ecarts.append(
                    {TEcartParametres::Genre::Valeurs, t.nom, nomLigne(c), colonnes, &c, f});
        }
        for (const TLigneParametres& f : fichier.Lignes(t.nom))
            if (!vues.contains(f.cle))
                ecarts.append({TEcartParametres::Genre::SeulementFichier,
                               t.nom,
                               nomLigne(f),
                               {},
                               nullptr,
                               &f});
    }
    return ecarts;
}

namespace {

// Lines grouped under the name of their part.
class TRapport {
public:
    // A header line is added whenever the part differs from the previous line's, so a part gets a
    // single header only while its lines come one after another.
    void ajouter(const QString& partie, const QString& ligne) {
        if (partie != m_partie) {
            m_partie = partie;
            m_lignes << nomPartie(*TableParametres(partie));
        }
        m_lignes << QStringLiteral("  ") + ligne;
    }
    QStringList& lignes() { return m_lignes; }

private:
    QString m_partie;
    QStringList m_lignes;
};

} // namespace

// The cabinet is read with the file's user setting, so both sides have the same parts. differences
// counts rows: a row with three changed columns gives three report lines but one difference.
TComparaisonParametres ComparerParametres(TCConnexion& connexion,
                                          const TParametresCabinet& fichier) {
    const TParametresCabinet cabinet =
        TParametresCabinet::Lire(connexion, fichier.AvecUtilisateurs());
    TRapport rapport;
    const QList<TEcartParametres> ecarts = EcartsParametres(cabinet, fichier);
    for (const TEcartParametres& e : ecarts) {
        switch (e.genre) {
        case TEcartParametres::Genre::SeulementCabinet:
            rapport.ajouter(e.partie, QStringLiteral("seulement dans le cabinet : ") + e.ligne);
            break;
        case TEcartParametres::Genre::SeulementFichier:
            rapport.ajouter(e.partie, QStringLiteral("seulement dans le fichier : ") + e.ligne);
            break;
        case TEcartParametres::Genre::Valeurs:
            for (const QString& c : e.colonnes)
                rapport.ajouter(e.partie, e.ligne + QStringLiteral(", ") + c +
                                              QStringLiteral(" : ") +
                                              TexteValeurParametre(e.cabinet->valeurs.value(c)) +
                                              QStringLiteral(" dans le cabinet, ") +
                                              TexteValeurParametre(e.fichier->valeurs.value(c)) +
                                              QStringLiteral(" dans le fichier"));
            break;
        }
    }
    TComparaisonParametres r;
    r.differences = int(ecarts.size());
    r.lignes = rapport.lignes();
    r.lignes << (ecarts.isEmpty() ? QStringLiteral("Aucune différence : le cabinet a les "
                                                   "paramètres du fichier.")
                                  : pluriel(int(ecarts.size()), "différence") + QLatin1Char('.'));
    return r;
}

// --- Import ---------------------------------------------------------------------------------

namespace {

// A column as the database declares it: what it can hold.
struct TColonneBase {
    enum class Genre { Entier, Reel, Texte, Date, Horodatage, Autre };
    Genre genre = Genre::Autre;
    int longueur = 0; // texts: characters at most (0: no limit)
    // The range of an integer column; unused for the other kinds.
    qint64 min = 0, max = 0;
};

// type is the lower-cased DATA_TYPE. Each integer type sets its range, with tinyint getting its
// own limits. Any type containing char or text is a text, and an unknown type falls to Autre,
// which versColonne checks as text.
TColonneBase::Genre genreMySql(const QString& type, TColonneBase& c) {
    using G = TColonneBase::Genre;
    if (type == QLatin1String("smallint")) {
        c.min = -32768;
        c.max = 32767;
        return G::Entier;
    }
    if (type == QLatin1String("int") || type == QLatin1String("integer") ||
        type == QLatin1String("mediumint") || type == QLatin1String("tinyint")) {
        c.min = type == QLatin1String("tinyint") ? -128 : std::numeric_limits<qint32>::min();
        c.max = type == QLatin1String("tinyint") ? 127 : std::numeric_limits<qint32>::max();
        return G::Entier;
    }
    if (type == QLatin1String("bigint")) {
        c.min = std::numeric_limits<qint64>::min();
        c.max = std::numeric_limits<qint64>::max();
        return G::Entier;
    }
    if (type == QLatin1String("double") || type == QLatin1String("float") ||
        type == QLatin1String("decimal"))
        return G::Reel;
    if (type == QLatin1String("date"))
        return G::Date;
    if (type == QLatin1String("datetime") || type == QLatin1String("timestamp"))
        return G::Horodatage;
    if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")))
        return G::Texte;
    return G::Autre;
}

// Matches the system table's field-type codes case by case and sets the range written beside each
// integer case; a code not listed falls to Autre.
TColonneBase::Genre genreFirebird(int type, TColonneBase& c) {
    using G = TColonneBase::Genre;
    switch (type) {
    case 7:
        c.min = -32768;
        c.max = 32767;
        return G::Entier;
    case 8:
        c.min = std::numeric_limits<qint32>::min();
        c.max = std::numeric_limits<qint32>::max();
        return G::Entier;
    case 16:
        c.min = std::numeric_limits<qint64>::min();
        c.max = std::numeric_limits<qint64>::max();
        return G::Entier;
    case 10:
    case 27:
        return G::Reel;
    case 12:
        return G::Date;
    case 35:
        return G::Horodatage;
    case 14:
    case 37:
    case 261:
        return G::Texte;
    default:
        return G::Autre;
    }
}

// One query per table, looked up by name: the system tables for Firebird, information_schema for
// MySQL. Names are trimmed and lower-cased so they match the column names the reader produces.
QHash<QString, TColonneBase> colonnesBase(TCConnexion& connexion, const QString& table) {
    const bool firebird = connexion.famille() == TCConnexion::Famille::Firebird;
    QSqlQuery q(connexion.base());
    q.setForwardOnly(true);
    q.prepare(firebird
                  ? QStringLiteral(
                        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH "
                        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                        "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ?")
                  : QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM "
                                   "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = ?"));
    q.addBindValue(table);
    if (!q.exec())
        throw EErreur(QStringLiteral("Lecture des colonnes de la table ") + table +
                      QStringLiteral(" impossible : ") + q.lastError().text());
    QHash<QString, TColonneBase> colonnes;
    while (q.next()) {
        TColonneBase c;
        c.genre = firebird ? genreFirebird(q.value(1).toInt(), c)
                           : genreMySql(q.value(1).toString().toLower(), c);
        // MEDIUMTEXT's 16 MB and blobs count as no limit.
        const qint64 longueur = q.value(2).toLongLong();
        // Only text columns keep a length, and only from 1 to 65535: 40 stays 40, while a larger
        // or unknown length means no check.
        c.longueur = c.genre == TColonneBase::Genre::Texte && longueur > 0 && longueur < 65536
                         ? int(longueur)
                         : 0;
        colonnes.insert(q.value(0).toString().trimmed().toLower(), c);
    }
    return colonnes;
}

// A refused value: why, for the message that names the row.
struct ERefus {
    QString raison;
};

// Checks a file value against what the column can hold and converts it. A null or missing value
// always passes, as SQL NULL.
QVariant versColonne(const TColonneBase& c, const QJsonValue& v) {
    using G = TColonneBase::Genre;
    if (v.isNull() || v.isUndefined())
        return QVariant();
    switch (c.genre) {
    case G::Entier: {
        const double d = v.toDouble();
        // An integer column takes only a JSON number with no fraction that lies inside its range:
        // 3.5 is refused, and so is 40000 for a column limited to 32767.
        if (!v.isDouble() || d != std::floor(d))
            throw ERefus{TexteValeurParametre(v) + QStringLiteral(" n'est pas un nombre entier")};
        if (d < double(c.min) || d > double(c.max))
            throw ERefus{TexteValeurParametre(v) +
                         QStringLiteral(" sort des limites de la colonne (") +
                         QString::number(c.min) + QStringLiteral(" à ") + QString::number(c.max) +
                         QLatin1Char(')')};
        return qint64(d);
    }
    case G::Reel:
        if (!v.isDouble())
            throw ERefus{TexteValeurParametre(v) + QStringLiteral(" n'est pas un nombre")};
        return v.toDouble();
    case G::Date:
    case G::Horodatage: {
        const QString t = v.toString();
        // A date column takes only yyyy-MM-dd, and a timestamp column only an ISO date-time; a
        // text in the other form is refused.
        const QDateTime h = QDateTime::fromString(t, Qt::ISODate);
        const QDate j = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (c.genre == G::Date && j.isValid())
            return j;
        if (c.genre == G::Horodatage && h.isValid())
            return h;
        throw ERefus{TexteValeurParametre(v) + QStringLiteral(" n'est pas une date")};
    }
    case G::Texte:
    case G::Autre:
        if (!v.isString())
            throw ERefus{TexteValeurParametre(v) + QStringLiteral(" n'est pas un texte")};
        // The length is counted in QString units against the column's limit, where 0 means no
        // limit: 41 characters into a 40-character column are refused.
        if (c.longueur > 0 && v.toString().size() > c.longueur)
            throw ERefus{QStringLiteral("le texte de ") + QString::number(v.toString().size()) +
                         QStringLiteral(" caractères dépasse les ") + QString::number(c.longueur) +
                         QStringLiteral(" de la colonne")};
        return v.toString();
    }
    return QVariant();
}

// Column names are quoted with backticks for MySQL only; table and key names are used bare on both
// families.
QString nomSql(TCConnexion& connexion, const QString& colonne) {
    return connexion.famille() == TCConnexion::Famille::MySQL
               ? QLatin1Char('`') + colonne + QLatin1Char('`')
               : colonne;
}

class TImport {
public:
    TImport(TCConnexion& connexion, const TParametresCabinet& fichier, bool supprimer, bool apercu)
        : m_cnx(connexion), m_fichier(fichier), m_supprimer(supprimer), m_apercu(apercu) {}

    // Parts are imported in TablesParametres order, and each new row of a target part adds its
    // code to m_codes before the parts after it look names up. Deletions then run the other way,
    // last part first.
    TImportParametres executer() {
        m_cabinet = TParametresCabinet::Lire(m_cnx, m_fichier.AvecUtilisateurs());
        m_codes = m_cabinet.Codes();
        for (const TTableParametres& t : TablesParametres())
            if (m_fichier.APartie(t.nom))
                importerPartie(t);
        const QList<TTableParametres>& tables = TablesParametres();
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            if (m_fichier.APartie(it->nom))
                absentes(*it);
        // The history is written in one call, only once every part has gone through, inside the
        // import's transaction.
        m_cnx.Historique().NoterTous(m_historique);
        m_r.lignes = m_rapport.lignes();
        return m_r;
    }

private:
    // code holds the generator's value on Firebird, a negative provisional value in a preview, and
    // otherwise 0 until the insert returns the key. colonnes and valeursBase stay aligned.
    struct Nouvelle {
        const TLigneParametres* ligne;
        qint64 code = 0;
        QList<TValeurHistorique> valeurs;
        QStringList colonnes; // as the INSERT writes them, the key aside
        QVariantList valeursBase;
    };

    // Every refusal throws; ImporterParametres then rolls the whole import back.
    [[noreturn]] void refuser(const TTableParametres& t, const TLigneParametres& l,
                              const QString& colonne, const QString& raison) const {
        throw EErreur(nomPartie(t) + QStringLiteral(" : ligne ") + nomLigne(l) +
                      QStringLiteral(", colonne ") + colonne + QStringLiteral(" : ") + raison +
                      QStringLiteral(". Rien n'a été importé."));
    }

    // Looks up the name's compact text among the cabinet's codes and those of rows already added;
    // 0 means unknown and stops the import. In a preview, negative codes count as found.
    qint64 code(const TTableParametres& t, const TLigneParametres& l, const QString& colonne,
                const TLienParametre& lien, const QJsonValue& nom) const {
        const qint64 c = m_codes.value(lien.cible).value(TParametresCabinet::NomCompact(nom), 0);
        if (c == 0)
            refuser(t, l, colonne,
                    QStringLiteral("« ") + TexteIdentiteParametre(nom) + QStringLiteral(" » (") +
                        TableParametres(lien.cible)->libelle +
                        QStringLiteral(") n'est ni dans le fichier ni dans le cabinet"));
        return c;
    }

    // The value as the file names it, as the column stores it.
    QJsonValue enCodes(const TTableParametres& t, const TLigneParametres& l, const QString& colonne,
                       const QJsonValue& v) const {
        const TLienParametre* lien = lienDe(t, colonne, l.valeurs);
        if (!lien || v.isNull() || v.isDouble())
            return v;
        if (lien->forme == Forme::Code)
            return double(code(t, l, colonne, *lien, v));
        if (!v.isArray())
            return v;
        QStringList codes;
        for (const QJsonValue& e : v.toArray())
            codes << QString::number(code(t, l, colonne, *lien, e));
        return lien->forme == Forme::ListeVirgules
                   ? QLatin1Char(',') + codes.join(QLatin1Char(',')) + QLatin1Char(',')
                   : codes.join(QLatin1Char(';'));
    }

    // nullopt: a column the database lacks, left out as the file gives it no value.
    std::optional<QVariant> valeurBase(const TTableParametres& t, const TLigneParametres& l,
                                       const QString& colonne, const QJsonValue& v) const {
        // Checked before the database is consulted: a column the file must not set is refused even
        // when the table has it.
        if (!importable(t, colonne))
            refuser(t, l, colonne,
                    QStringLiteral("cette colonne ne fait pas partie des paramètres"));
        const auto c = m_colonnes.constFind(colonne);
        if (c == m_colonnes.cend()) {
            if (v.isNull())
                return std::nullopt;
            refuser(t, l, colonne,
                    QStringLiteral("la table ") + t.table +
                        QStringLiteral(" de ce cabinet n'a pas cette colonne"));
        }
        try {
            return versColonne(*c, enCodes(t, l, colonne, v));
        } catch (const ERefus& r) {
            refuser(t, l, colonne, r.raison);
        }
    }

    // The key, the columns every row of a part shares, passwords and the state of a session are
    // never taken from a file.
    static bool importable(const TTableParametres& t, const QString& colonne) {
        if (colonne == t.cle || t.exclues.contains(colonne) || ColonneSecrete(colonne))
            return false;
        return std::none_of(t.fixes.cbegin(), t.fixes.cend(),
                            [&](const auto& f) { return f.first == colonne; });
    }

    // A link to a row of its own part; such values wait until every new row of the part has its
    // code.
    bool versSoiMeme(const TTableParametres& t, const QString& colonne,
                     const TLigneParametres& l) const {
        const TLienParametre* lien = lienDe(t, colonne, l.valeurs);
        return lien && lien->cible == t.nom;
    }

    void importerPartie(const TTableParametres& t) {
        // m_colonnes describes only the current part's table; valeurBase and lignesParInsert both
        // read it.
        m_colonnes = colonnesBase(m_cnx, t.table);
        QHash<QString, const TLigneParametres*> duCabinet;
        for (const TLigneParametres& c : m_cabinet.Lignes(t.nom))
            duCabinet.insert(c.cle, &c);
        QList<Nouvelle> nouvelles;
        QList<QPair<const TLigneParametres*, const TLigneParametres*>> changees;
        for (const TLigneParametres& f : m_fichier.Lignes(t.nom)) {
            const TLigneParametres* c = duCabinet.value(f.cle);
            if (!c) {
                nouvelles.append({&f, 0, {}, {}, {}});
                continue;
            }
            // Matched keys are recorded for absentes. A matched row whose objects are equal needs
            // no change.
            m_vues[t.nom].insert(f.cle);
            if (!colonnesDifferentes(c->valeurs, f.valeurs).isEmpty())
                changees.append(qMakePair(c, &f));
        }
        // New rows go in before changed rows are updated, so a changed row can link to a newly
        // added one.
        inserer(t, nouvelles);
        for (const auto& [c, f] : changees)
            modifier(t, *c, *f);
    }

    // On Firebird the key is passed as the first parameter; on MySQL the table assigns it.
    QString texteInsert(const TTableParametres& t, const QStringList& colonnes, bool avecCle) {
        QStringList noms, marques;
        if (avecCle) {
            noms << t.cle;
            marques << QStringLiteral("?");
        }
        for (const QString& c : colonnes) {
            noms << nomSql(m_cnx, c);
            marques << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") +
               noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // New rows, sent in batches: their links to rows of their own part are written once every
    // new row has its code. A value refused goes after the rows before it, so that the first
    // row at fault is still the one named.
    void inserer(const TTableParametres& t, QList<Nouvelle>& nouvelles) {
        const bool firebird = m_cnx.famille() == TCConnexion::Famille::Firebird;
        qint64 prochain = 0;
        // On Firebird the generator is asked for all the new rows at once, and codes then run
        // consecutively up to the value returned: 105 for 5 rows gives 101 to 105. A preview takes
        // no codes from the database.
        if (firebird && !m_apercu && !nouvelles.isEmpty())
            prochain = m_cnx.GenerateurGet(QStringLiteral("G") + t.table, int(nouvelles.size())) -
                       nouvelles.size() + 1;
        for (qsizetype i = 0; i < nouvelles.size(); ++i) {
            Nouvelle& n = nouvelles[i];
            try {
                valeursInsert(t, n);
            } catch (const EErreur&) {
                if (!m_apercu)
                    executerInserts(t, nouvelles, i);
                throw;
            }
            // Preview codes count down from -1 across all parts, so they never clash with real
            // codes or with each other.
            n.code = m_apercu ? --m_provisoire : firebird ? prochain++ : 0;
        }
        if (!m_apercu)
            executerInserts(t, nouvelles, nouvelles.size());
        // Only the parts other rows point to need their names' codes; a file row's key starts
        // with its name's compact text.
        if (cible(t.nom)) {
            QHash<QString, qint64>& codes = m_codes[t.nom];
            for (const Nouvelle& n : nouvelles) {
                // A file row's key without its "#rank" is its name: ["A"]#2 gives ["A"]. A name
                // that already has a code keeps it.
                const QString nom = n.ligne->cle.first(n.ligne->cle.lastIndexOf(QLatin1Char('#')));
                if (!codes.contains(nom))
                    codes.insert(nom, n.code);
            }
        }
        // Self-links, history and report entries come after the inserts, once every row of the
        // part has its code.
        for (Nouvelle& n : nouvelles) {
            ecrireLiensInternes(t, n);
            noter(OperationHistorique::Ajout, t, *n.ligne, n.code, n.valeurs);
            ++m_r.ajouts;
            m_rapport.ajouter(t.nom, QStringLiteral("ajout : ") + nomLigne(*n.ligne));
        }
    }

    static bool cible(const QString& partie) {
        // Built once per process from the links of every part.
        static const QSet<QString> cibles = [] {
            QSet<QString> c;
            for (const TTableParametres& t : TablesParametres())
                for (const TLienParametre& l : t.liens)
                    c.insert(l.cible);
            return c;
        }();
        return cibles.contains(partie);
    }

    void valeursInsert(const TTableParametres& t, Nouvelle& n) const {
        const TLigneParametres& f = *n.ligne;
        // Fixed columns come first, then the file's columns in its sorted key order, skipping the
        // rank and self-links. Rows with the same keys therefore get the same column list and can
        // share a batch. Each file value is also kept for the history, with no old value.
        for (const auto& [c, v] : t.fixes) {
            n.colonnes << c;
            n.valeursBase << v;
        }
        for (auto it = f.valeurs.begin(); it != f.valeurs.end(); ++it) {
            if (it.key() == kRang || versSoiMeme(t, it.key(), f))
                continue;
            const auto v = valeurBase(t, f, it.key(), it.value());
            if (!v)
                continue;
            n.colonnes << it.key();
            n.valeursBase << *v;
            n.valeurs.append({it.key(), QVariant(), *v, ColonneSecrete(it.key())});
        }
    }

    // The first rows given: those one after the other with the same columns go together, in
    // statements of as many rows as the server takes.
    void executerInserts(const TTableParametres& t, QList<Nouvelle>& nouvelles, qsizetype fin) {
        for (qsizetype debut = 0; debut < fin;) {
            qsizetype suite = debut + 1;
            // A run ends at the first row whose column list differs.
            while (suite < fin && nouvelles.at(suite).colonnes == nouvelles.at(debut).colonnes)
                ++suite;
            const QStringList& colonnes = nouvelles.at(debut).colonnes;
            const qsizetype parLot = lignesParInsert(t, colonnes);
            // The statement of a full batch, made once for all of them.
            const QString texte = parLot > 1 ? texteLot(t, colonnes, parLot) : QString();
            // Full batches reuse one statement text, and the last batch builds its own: 450 rows
            // at 200 a batch are sent as 200, 200 and 50.
            for (; debut < suite; debut += parLot) {
                const qsizetype lignes = std::min(parLot, suite - debut);
                executerLot(t, nouvelles, debut, lignes,
                            lignes == parLot ? texte : texteLot(t, colonnes, lignes));
            }
        }
    }

    // Firebird: one EXECUTE BLOCK within Firebird 3's 64 KB for its text and for its
    // parameters' message (text parameters take four bytes a character there). MySQL: one
    // INSERT of many rows, whose keys follow one another only when the server hands out the
    // keys of a statement in one go (innodb_autoinc_lock_mode 0 or 1, the default of MariaDB and
    // of MySQL before 8.0); otherwise each row alone, as another station may take keys between
    // ours.
    qsizetype lignesParInsert(const TTableParametres& t, const QStringList& colonnes) {
        constexpr qsizetype kLignes = 200, kOctets = 32000;
        if (m_cnx.famille() != TCConnexion::Famille::Firebird)
            return pasClesMySql() > 0 ? kLignes : 1;
        // Estimates the message size: 12 bytes for the key, 12 for each non-text or unbounded text
        // column, and 4 bytes per character plus 4 for a bounded text. The text cost per row is
        // what a second row adds to the statement. The smaller of the two limits wins, kept
        // between 1 and 200: a 240-byte message allows 133 rows unless the text allows fewer.
        qsizetype octets = 12;
        for (const QString& c : colonnes) {
            const TColonneBase b = m_colonnes.value(c);
            octets +=
                b.genre == TColonneBase::Genre::Texte && b.longueur > 0 ? 4 * b.longueur + 4 : 12;
        }
        const qsizetype texte = texteLot(t, colonnes, 2).size() - texteLot(t, colonnes, 1).size();
        return std::clamp(std::min(kOctets / octets, kOctets / std::max<qsizetype>(1, texte)),
                          qsizetype(1), kLignes);
    }

    // The step between the keys of one multi-row INSERT, 0 when they may not follow each other.
    qint64 pasClesMySql() {
        if (m_pasCles)
            return *m_pasCles;
        QSqlQuery q(m_cnx.base());
        // Cached for the whole import. The step is the session's auto_increment_increment when the
        // global lock mode is 0 or 1; a failed query, a higher mode or a step of 0 gives 0, and
        // each row is then sent on its own.
        m_pasCles =
            q.exec(QStringLiteral(
                "SELECT @@GLOBAL.innodb_autoinc_lock_mode, @@SESSION.auto_increment_increment")) &&
                    q.next() && q.value(0).toInt() <= 1 && q.value(1).toLongLong() > 0
                ? q.value(1).toLongLong()
                : 0;
        return *m_pasCles;
    }

    // One row gives a plain INSERT. MySQL gets one INSERT with a bracketed group of ? per row: two
    // rows of two columns give VALUES (?, ?), (?, ?). Firebird gets an EXECUTE BLOCK whose
    // parameters p<row>_<column> take each column's type and whose body holds one INSERT per row;
    // the key is column 0 there.
    QString texteLot(const TTableParametres& t, const QStringList& colonnes, qsizetype lignes) {
        const bool firebird = m_cnx.famille() == TCConnexion::Famille::Firebird;
        if (lignes == 1)
            return texteInsert(t, colonnes, firebird);
        QStringList noms = firebird ? QStringList{t.cle} : QStringList();
        for (const QString& c : colonnes)
            noms << nomSql(m_cnx, c);
        const QString debut = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") +
                              noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
        if (!firebird) {
            const QString ligne = QString(QStringLiteral("?, ")).repeated(noms.size()).chopped(2);
            return debut + QStringList(lignes, ligne).join(QStringLiteral("), (")) +
                   QLatin1Char(')');
        }
        QStringList parametres;
        QString corps;
        for (qsizetype l = 0; l < lignes; ++l) {
            QStringList marques;
            for (qsizetype c = 0; c < noms.size(); ++c) {
                const QString p = QStringLiteral("p%1_%2").arg(l).arg(c);
                parametres << p + QStringLiteral(" TYPE OF COLUMN ") + t.table + QLatin1Char('.') +
                                  noms.at(c) + QStringLiteral(" = ?");
                marques << QLatin1Char(':') + p;
            }
            corps += debut + marques.join(QStringLiteral(", ")) + QStringLiteral(");\n");
        }
        return QStringLiteral("EXECUTE BLOCK (") + parametres.join(QStringLiteral(", ")) +
               QStringLiteral(") AS BEGIN\n") + corps + QStringLiteral("END");
    }

    void executerLot(const TTableParametres& t, QList<Nouvelle>& nouvelles, qsizetype debut,
                     qsizetype lignes, const QString& texte = QString()) {
        Nouvelle& premiere = nouvelles[debut];
        if (lignes == 1) {
            premiere.code = executerInsert(t, *premiere.ligne, premiere.colonnes,
                                           premiere.valeursBase, premiere.code);
            return;
        }
        const bool firebird = m_cnx.famille() == TCConnexion::Famille::Firebird;
        QSqlQuery& q = m_cnx.Preparer(texte);
        int i = 0;
        // Parameters are bound in the order texteLot writes them: for each row, its key on
        // Firebird, then its values.
        for (qsizetype l = debut; l < debut + lignes; ++l) {
            if (firebird)
                q.bindValue(i++, nouvelles.at(l).code);
            for (const QVariant& v : nouvelles.at(l).valeursBase)
                q.bindValue(i++, v);
        }
        try {
            m_cnx.Executer(q);
        } catch (const EErreur& e) {
            rejouer(t, nouvelles, debut, lignes, e);
            return;
        }
        if (firebird)
            return;
        // The keys of the statement follow the first one (0: the table hands out none).
        const qint64 premier = q.lastInsertId().toLongLong();
        for (qsizetype l = 0; l < lignes; ++l)
            nouvelles[debut + l].code = premier == 0 ? 0 : premier + l * pasClesMySql();
    }

    // A batch the base refused (the statement undone, the unit going on) is sent again row by
    // row, so that the message names the row at fault. A row another station holds is not
    // waited for again: the first row of the batch is named.
    void rejouer(const TTableParametres& t, QList<Nouvelle>& nouvelles, qsizetype debut,
                 qsizetype lignes, const EErreur& erreur) {
        if (erreur.message() == TexteEnregistrementOccupe)
            throw EErreur(nomPartie(t) + QStringLiteral(" : ligne ") +
                          nomLigne(*nouvelles.at(debut).ligne) +
                          QStringLiteral(" refusée par la base : ") + erreur.message() +
                          QStringLiteral(" Rien n'a été importé."));
        for (qsizetype l = debut; l < debut + lignes; ++l)
            executerLot(t, nouvelles, l, 1);
    }

    // Returns the code the row received: the one passed in on Firebird, or the table's new key
    // from lastInsertId on MySQL.
    qint64 executerInsert(const TTableParametres& t, const TLigneParametres& f,
                          const QStringList& colonnes, const QVariantList& valeurs, qint64 cle) {
        const bool avecCle = m_cnx.famille() == TCConnexion::Famille::Firebird;
        QSqlQuery& q = m_cnx.Preparer(texteInsert(t, colonnes, avecCle));
        int i = 0;
        if (avecCle)
            q.bindValue(i++, cle);
        for (const QVariant& v : valeurs)
            q.bindValue(i++, v);
        executer(q, t, f);
        return avecCle ? cle : q.lastInsertId().toLongLong();
    }

    // Turns a database error into one that names the part and the row; the import stops there.
    void executer(QSqlQuery& q, const TTableParametres& t, const TLigneParametres& l) {
        try {
            m_cnx.Executer(q);
        } catch (const EErreur& e) {
            throw EErreur(nomPartie(t) + QStringLiteral(" : ligne ") + nomLigne(l) +
                          QStringLiteral(" refusée par la base : ") + e.message() +
                          QStringLiteral(" Rien n'a été importé."));
        }
    }

    // Self-link values are converted now that every name of the part has a code. The row is then
    // updated with each non-null one, since the insert left those columns out.
    void ecrireLiensInternes(const TTableParametres& t, Nouvelle& n) {
        const TLigneParametres& f = *n.ligne;
        for (auto it = f.valeurs.begin(); it != f.valeurs.end(); ++it) {
            if (!versSoiMeme(t, it.key(), f))
                continue;
            const auto v = valeurBase(t, f, it.key(), it.value());
            if (!v)
                continue;
            n.valeurs.append({it.key(), QVariant(), *v, false});
            if (!m_apercu && !v->isNull())
                mettreAJour(t, f, n.code, {it.key()}, {*v});
        }
    }

    // Builds UPDATE table SET c1 = ?, ... WHERE key = ?; values are bound in column order, and the
    // key last.
    void mettreAJour(const TTableParametres& t, const TLigneParametres& l, qint64 cle,
                     const QStringList& colonnes, const QVariantList& valeurs) {
        QStringList affectations;
        for (const QString& c : colonnes)
            affectations << nomSql(m_cnx, c) + QStringLiteral(" = ?");
        QSqlQuery& q =
            m_cnx.Preparer(QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") +
                           affectations.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                           t.cle + QStringLiteral(" = ?"));
        int i = 0;
        for (const QVariant& v : valeurs)
            q.bindValue(i++, v);
        q.bindValue(i, cle);
        executer(q, t, l);
    }

    // Only columns the file sets are written: a column that differs because the file lacks it
    // keeps its value, and the rank is never written. The history's old value is the raw stored
    // one, while the report shows both sides as the files name them. Report lines are added in a
    // preview too, but the update and the history entry are not.
    void modifier(const TTableParametres& t, const TLigneParametres& c, const TLigneParametres& f) {
        QStringList colonnes;
        QVariantList valeurs;
        QList<TValeurHistorique> historique;
        for (const QString& col : colonnesDifferentes(c.valeurs, f.valeurs)) {
            if (col == kRang || !f.valeurs.contains(col))
                continue;
            const auto v = valeurBase(t, f, col, f.valeurs.value(col));
            if (!v)
                continue;
            colonnes << col;
            valeurs << *v;
            historique.append({col, c.stockee.value(col), *v, ColonneSecrete(col)});
            m_rapport.ajouter(t.nom, QStringLiteral("modification : ") + nomLigne(c) +
                                         QStringLiteral(", ") + col + QStringLiteral(" : ") +
                                         TexteValeurParametre(c.valeurs.value(col)) +
                                         QStringLiteral(" → ") +
                                         TexteValeurParametre(f.valeurs.value(col)));
        }
        if (colonnes.isEmpty())
            return;
        if (!m_apercu)
            mettreAJour(t, f, c.code, colonnes, valeurs);
        noter(OperationHistorique::Modification, t, c, c.code, historique);
        ++m_r.modifications;
    }

    // A cabinet row that no file row matched is kept and counted unless deletion was asked for. A
    // deleted row's stored values go to the history, without the key and with secret values
    // blanked.
    void absentes(const TTableParametres& t) {
        for (const TLigneParametres& c : m_cabinet.Lignes(t.nom)) {
            if (m_vues.value(t.nom).contains(c.cle))
                continue;
            if (!m_supprimer) {
                ++m_r.gardees;
                continue;
            }
            // In a preview nothing is deleted, but the row is still reported and counted.
            if (!m_apercu) {
                QSqlQuery& q =
                    m_cnx.Preparer(QStringLiteral("DELETE FROM ") + t.table +
                                   QStringLiteral(" WHERE ") + t.cle + QStringLiteral(" = ?"));
                q.bindValue(0, c.code);
                executer(q, t, c);
            }
            QList<TValeurHistorique> valeurs;
            for (auto it = c.stockee.begin(); it != c.stockee.end(); ++it)
                if (it.key() != t.cle)
                    valeurs.append({it.key(), ColonneSecrete(it.key()) ? QVariant() : it.value(),
                                    QVariant(), ColonneSecrete(it.key())});
            noter(OperationHistorique::Suppression, t, c, c.code, valeurs);
            ++m_r.suppressions;
            m_rapport.ajouter(t.nom, QStringLiteral("suppression : ") + nomLigne(c));
        }
    }

    // Does nothing in a preview. Values are sorted by column so that the history always lists them
    // in the same order.
    void noter(OperationHistorique operation, const TTableParametres& t, const TLigneParametres& l,
               qint64 cle, QList<TValeurHistorique> valeurs) {
        if (m_apercu)
            return;
        std::sort(valeurs.begin(), valeurs.end(),
                  [](const auto& a, const auto& b) { return a.colonne < b.colonne; });
        // Written at the end of the import, in this order, within its unit.
        m_historique.append({operation, t.table, QString::number(cle),
                             TexteIdentiteParametre(l.identite), valeurs});
    }

    TCConnexion& m_cnx;
    const TParametresCabinet& m_fichier;
    bool m_supprimer, m_apercu;
    TParametresCabinet m_cabinet;
    QHash<QString, QHash<QString, qint64>> m_codes;
    QHash<QString, TColonneBase> m_colonnes;
    QHash<QString, QSet<QString>> m_vues;
    TRapport m_rapport;
    TImportParametres m_r;
    // The last provisional code handed out in a preview; it starts at 0 and decreases.
    qint64 m_provisoire = 0;
    QList<TChangementHistorique> m_historique;
    std::optional<qint64> m_pasCles;
};

} // namespace

// Runs the whole import in one transaction. Any exception rolls it back and is passed on, a
// preview is rolled back even when it succeeds, and only a real import commits. The summary line
// and the count of kept rows are added after the transaction ends.
TImportParametres ImporterParametres(TCConnexion& connexion, const TParametresCabinet& fichier,
                                     bool supprimerAbsents, bool apercu) {
    const int ticket = connexion.StartTransaction(QStringLiteral("Import des paramètres"));
    TImportParametres r;
    try {
        r = TImport(connexion, fichier, supprimerAbsents, apercu).executer();
    } catch (...) {
        connexion.Rollback(ticket);
        throw;
    }
    if (apercu)
        connexion.Rollback(ticket);
    else
        connexion.Commit(ticket);
    QString bilan = pluriel(r.ajouts, "ajout") + QStringLiteral(", ") +
                    pluriel(r.modifications, "modification") + QStringLiteral(", ") +
                    pluriel(r.suppressions, "suppression");
    r.lignes << (apercu ? QString(QStringLiteral("Aperçu : ") + bilan +
                                  QStringLiteral(" ; rien n'a été écrit."))
                        : QString(QStringLiteral("Import terminé : ") + bilan + QLatin1Char('.')));
    // Kept rows are reported only when there are some; a count of 1 takes the singular text.
    if (r.gardees > 0)
        r.lignes << pluriel(r.gardees, "ligne") +
                        (r.gardees > 1 ? QStringLiteral(" du cabinet absentes du fichier sont "
                                                        "gardées.")
                                       : QStringLiteral(" du cabinet absente du fichier est "
                                                        "gardée."));
    return r;
}
