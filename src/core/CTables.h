#pragma once

#include "platform/Exception.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class TCConnexion;
class TGardeVie;
struct TValeurHistorique;
enum class OperationHistorique;

// A stored row as it was read (or last written): lower-case column name -> stored value, NULL
// as a null variant.
using TLigneLue = QHash<QString, QVariant>;

// An UPDATE found its row no longer as it was read: another station changed one of the columns
// being written, or deleted the row, since. Nothing of the row was written.
class ELigneModifiee : public EErreur {
public:
    using EErreur::EErreur;
    QString nomClasse() const override { return QStringLiteral("ELigneModifiee"); }
};

// How a column's value is bound. The numbers are the kind codes stored by the other programs
// of the practice.
enum class GenreChamp : quint8 {
    Entier = 0,      // keys, codes, integer columns
    PetitEntier = 1, // flags (-1 / 0) and small numbers
    TexteCourt = 2,  // short texts: SetAsString keeps the first 50 characters
    Texte = 3,       // postal codes, initials
    TexteMoyen = 4,  // addresses, e-mail
    TexteLong = 5,   // labels of reference tables, free-text columns
    GrandTexte = 6,  // blobs and large texts
    Texte7 = 7,
    Texte8 = 8,
    Date = 9,
    DateHeure = 10,
    Reel = 11,
    Entier12 = 12,
    NonLie = 13, // and above: not bound
};

// One column of a table mapping, with its current value and its default.
class TCChamp {
public:
    TCChamp(const QString& nom, GenreChamp genre, const QVariant& defaut);

    bool Modifie = false;
    // A password column: its value never appears in a message.
    bool Secret = false;
    QString Nom;
    GenreChamp Genre = GenreChamp::Entier;
    QVariant Valeur;
    QVariant Defaut;

    int AsInteger() const;
    void SetAsInteger(int valeur) { Valeur = valeur; }
    QString AsString() const;
    void SetAsString(const QString& valeur);
    double AsFloat() const;
    void SetAsFloat(double valeur) { Valeur = valeur; }
    void SetAsDateTime(const QDateTime& valeur) { Valeur = valeur; }
    void SetNull() { Valeur = QVariant(); }
    bool IsNull() const { return Valeur.isNull(); }

    // The value as it is bound for this kind (a NULL value gives a NULL of the kind's type);
    // an invalid variant for kinds that are not bound.
    QVariant ValeurLiee() const;
    static QMetaType TypeDuGenre(GenreChamp genre);
};

// The record mapping of one table: the declared columns (key first), the INSERT, UPDATE and
// DELETE statements built with named parameters, the key bound like every other value.
//
// Only the declared columns that the table really has are written: a database lacking an
// optional column still takes the row. A row whose key is NULL or 0 gets a new key from the
// server in the same round trip as its INSERT: on Firebird the generator "G" + table drawn in the
// statement and returned by it, on MySQL the driver's insert id. Inside a unit of work the
// statements stay prepared on the connection until the unit ends.
//
// Every row written (Insert, Update, Delete, Enregistrer) is recorded in the connection's history
// of changes, in the unit that writes it (one of its own when the caller has none): a new row
// with every column written, a changed row with the columns whose value changed, before and
// after, a deleted row with its stored values. A row whose columns all hold their stored values
// is not written, nor recorded.
class TCTable {
public:
    TCTable(const QString& nomTable, TCConnexion& connexion);
    virtual ~TCTable();
    TCTable(const TCTable&) = delete;
    TCTable& operator=(const TCTable&) = delete;

    const QString& NomTable() const { return m_table; }
    const QString& InsertString() const { return m_insert; }
    const std::vector<std::unique_ptr<TCChamp>>& Champs() const { return m_champs; }
    TCChamp& Cle() const;

    TCChamp& AddChamp(const QString& nom, GenreChamp genre, const QVariant& defaut = QVariant());
    void BuildDefaultInsertString();
    TCChamp& FieldByName(const QString& nom) const;
    void ResetValues(bool marquerModifie);
    // A new row: every value back to its default, every column marked, the key NULL (the
    // INSERT gets it from the server).
    void NewRecord();
    bool Insert(bool silencieux);
    // With lue (the row as read), only the marked columns whose value differs from the stored
    // one are written, and only if each of them still holds its stored value: otherwise
    // ELigneModifiee (no message). Nothing differing: no statement at all.
    bool Update(const QString& listeColonnes, bool silencieux, const TLigneLue* lue = nullptr);
    // silencieux: no message (the caller's unit reports the failure).
    void Delete(int cle, bool avecTransaction, bool nombreQuelconque, bool silencieux = false);
    QString BuildUpdateString();
    // Binds the values on the statement already prepared on the shared command, for a mapping
    // that writes a statement of its own.
    void BindParams();

    // Writes the row of an item whose key is cle: an INSERT when cle is 0 (or below), cle then
    // taking the new key, which goes back to 0 if the unit rolls back (unless the item, watched
    // by garde, is gone); else an UPDATE of colonnes (all the marked columns when empty). remplir
    // sets the values after the key (its argument tells a new row). False when the INSERT wrote
    // no row. A stored row is updated as Update does with lue. A failed UPDATE shows nothing:
    // the caller's unit reports it.
    bool Enregistrer(int& cle, const TGardeVie& garde, const QString& colonnes,
                     const std::function<void(bool nouvelle)>& remplir,
                     const TLigneLue* lue = nullptr);
    // After a write: the values of the columns written go into lue (the key too).
    void NoterEcrits(TLigneLue& lue) const;

    // The column as written in the statements' text (a mapping whose names need quoting on some
    // server overrides it); the parameters keep the declared names.
    virtual QString NomSql(const QString& colonne) const { return colonne; }

    // What names the row for a person in the history, from its values (lower-case names): the
    // label, else the company name, else the name and first name, else the mnemonic, else the
    // codes the row links, else the key. Secret columns never name a row.
    virtual QString Libelle(const TLigneLue& valeurs) const;
    // A column whose values the history never holds: a password, a code. The row's values are
    // given for a table whose rows hold settings of every kind.
    virtual bool ColonneSecrete(const TCChamp& champ, const TLigneLue& valeurs) const;

protected:
    TCConnexion& m_connexion;

private:
    bool colonneEcrite(size_t indice);
    QSqlQuery& executerInsert(bool silencieux, bool tirerCle);
    void lireCleCreee(QSqlQuery& q, bool silencieux);
    bool insererDansUnite(bool silencieux, bool tirerCle);
    const QString& texteInsert(bool tirerCle);
    void marquerColonnes(const QString& listeColonnes);
    int executerUpdate(const TLigneLue* lue, bool& saisie);
    void garderColonnesChangees(const TLigneLue& lue);
    void lier(QSqlQuery& q, const std::vector<size_t>& colonnes) const;
    QVariant valeurParametre(size_t indice) const;
    bool tireCle() const;
    bool updateDansUnite(const QString& listeColonnes, bool silencieux, const TLigneLue* lue);
    void supprimer(int cle, bool nombreQuelconque);

    // The history of the rows written.
    bool historise() const;
    std::vector<size_t> colonnesMarquees();
    bool lireStockee(const QVariant& cle, const std::vector<size_t>& colonnes, TLigneLue& ligne,
                     bool verrou);
    TLigneLue valeursCourantes(const TLigneLue& stockee) const;
    void noter(OperationHistorique operation, const TLigneLue& libelle,
               const QList<TValeurHistorique>& valeurs);
    void noterAjout();
    void noterModification(const TLigneLue& stockee);

    QString m_table;
    QString m_insert;
    QString m_insertTire;
    std::vector<size_t> m_colonnesInsert;
    std::vector<size_t> m_colonnesInsertTire;
    std::vector<size_t> m_colonnesUpdate;
    // Columns the table has, by declaration index (empty until read from a connected base).
    std::vector<bool> m_ecrites;
    std::vector<std::unique_ptr<TCChamp>> m_champs;
    // A driver's message without the values of the secret columns.
    QString sansSecret(const QString& message) const;
};

class TCTOpt_Param_Medecin : public TCTable {
public:
    explicit TCTOpt_Param_Medecin(TCConnexion& connexion);
    // An option holding a password (the mail's "EMAIL_PWD", a proxy's) keeps its values secret.
    bool ColonneSecrete(const TCChamp& champ, const TLigneLue& valeurs) const override;
    static bool MnemoniqueSecrete(const QString& mnemonique);
};

class TCTGlb_Groupe : public TCTable {
public:
    explicit TCTGlb_Groupe(TCConnexion& connexion);
};

class TCTWrk_Journal : public TCTable {
public:
    explicit TCTWrk_Journal(TCConnexion& connexion);
};
