#pragma once

#include "settings/CParametresTables.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TCConnexion;

// A practice's settings in one readable file (JSON, UTF-8): the same practice always gives the
// same bytes (rows sorted by what names them, keys sorted, one value per line), so that two
// exports compare with diff and live under version control. No database code is written: a row
// that points to another names it. Codes that pointed to nothing in the exporting practice stay
// numbers. Users, their rights and their own rows go in only when asked; passwords never do.

// One row in its file form.
struct TLigneParametres {
    qint64 code = 0;     // the row's key in the practice (0: a row of a file)
    QJsonObject valeurs; // by lower-case column, without the key
    QJsonValue identite; // what names it (one value, or a list when several columns name it)
    QString cle;         // the identity as compact text, "#" and its rank among rows so named
    QHash<QString, QVariant> stockee; // the practice's stored values (for the history)
};

class TParametresCabinet {
public:
    static constexpr int kFormat = 1;

    // Reads the practice's settings. Raises EErreur (French) when a table cannot be read.
    static TParametresCabinet Lire(TCConnexion& connexion, bool avecUtilisateurs);
    // A settings file's bytes; raises EErreur with a French message naming the file when they are
    // not a settings file of this format.
    static TParametresCabinet DepuisJson(const QByteArray& octets, const QString& nomFichier);
    static TParametresCabinet LireFichier(const QString& chemin);

    QByteArray VersJson() const;
    // Writes the file whole or not at all; raises EErreur (French) on failure.
    void EcrireFichier(const QString& chemin) const;

    bool AvecUtilisateurs() const { return m_avecUtilisateurs; }
    // The rows of a part, sorted as in the file; an empty list for a part the file lacks.
    const QList<TLigneParametres>& Lignes(const QString& partie) const;
    bool APartie(const QString& partie) const {
        return m_parties.contains(partie) || m_lues.contains(partie);
    }
    // The code of the row a name points to, in any of its rows read (those not written to the file
    // included); 0 when none.
    qint64 CodeDe(const QString& partie, const QJsonValue& identite) const;
    const QHash<QString, QHash<QString, qint64>>& Codes() const;
    // A name as the key of Codes().
    static QString NomCompact(const QJsonValue& identite);

private:
    friend class TLectureParametres;
    struct TPartieLue;
    void trier();
    // The parts read from a practice become rows when a caller first asks for some, and their
    // names codes when a caller first asks for one.
    void materialiser() const;
    void indexerCodes() const;
    bool m_avecUtilisateurs = false;
    QString m_logiciel;
    mutable QMap<QString, QList<TLigneParametres>> m_parties;
    mutable QMap<QString, std::shared_ptr<const TPartieLue>> m_lues;
    // Every row read, written to the file or not: name (compact) -> code, the first one.
    mutable QHash<QString, QHash<QString, qint64>> m_codes;
    mutable QMap<QString, std::shared_ptr<const TPartieLue>> m_nomsLus;
};

// What tells two sets of settings apart, part by part.
struct TEcartParametres {
    enum class Genre { SeulementCabinet, SeulementFichier, Valeurs };
    Genre genre = Genre::Valeurs;
    QString partie;
    QString ligne;        // what names the row, for a person
    QStringList colonnes; // Valeurs: the columns that differ
    const TLigneParametres* cabinet = nullptr;
    const TLigneParametres* fichier = nullptr;
};
QList<TEcartParametres> EcartsParametres(const TParametresCabinet& cabinet,
                                         const TParametresCabinet& fichier);

// "Comparer": the lines printed (part by part, then the count) and whether they are the same.
struct TComparaisonParametres {
    QStringList lignes;
    int differences = 0;
};
TComparaisonParametres ComparerParametres(TCConnexion& connexion,
                                          const TParametresCabinet& fichier);

// "Importer": in one unit of work, rows matched by their names, new rows with the practice's own
// codes, links rebuilt; rows the file lacks are deleted only with supprimerAbsents. With apercu
// nothing is written. Raises EErreur (French, naming the row) and writes nothing when a row points
// to something both lack or holds a value its column cannot.
struct TImportParametres {
    QStringList lignes;
    int ajouts = 0, modifications = 0, suppressions = 0;
    int gardees = 0; // rows of the practice the file lacks, kept
};
TImportParametres ImporterParametres(TCConnexion& connexion, const TParametresCabinet& fichier,
                                     bool supprimerAbsents, bool apercu);

// A value or a row's name as a person reads it.
QString TexteValeurParametre(const QJsonValue& valeur);
QString TexteIdentiteParametre(const QJsonValue& identite);
