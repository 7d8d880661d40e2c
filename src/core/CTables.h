#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TCConnexion;

// One column of a table mapping, with its current value and its default.
//
// Kind codes (Genre): 0, 1, 12 integer; 2 text cut to its first 50 characters by SetAsString;
// 3 to 8 text; 9 date; 10 date and time; 11 floating-point; 13 and above not bound.
class TCChamp {
public:
    TCChamp(const QString& nom, int genre, const QVariant& defaut);

    bool Modifie = false;
    // A password column: its value never appears in a message.
    bool Secret = false;
    QString Nom;
    int Genre = 0;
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
    static QMetaType TypeDuGenre(int genre);
};

// The record mapping of one table: the declared columns (key first), the INSERT, UPDATE and
// DELETE statements built with named parameters and run on the connection's shared command.
//
// Only the declared columns that the table really has are written: a database lacking an
// optional column still takes the row. On Firebird NewRecord draws the key from the generator
// "G" + table; on MySQL Insert reads it back with LAST_INSERT_ID().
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

    TCChamp& AddChamp(const QString& nom, int genre, const QVariant& defaut = QVariant());
    void BuildDefaultInsertString();
    TCChamp& FieldByName(const QString& nom) const;
    void ResetValues(bool marquerModifie);
    void NewRecord();
    bool Insert(bool silencieux);
    bool Update(const QString& listeColonnes, bool silencieux);
    void Delete(int cle, bool avecTransaction, bool nombreQuelconque);
    QString BuildUpdateString();
    // Binds the values on the statement already prepared on the shared command.
    void BindParams();

protected:
    TCConnexion& m_connexion;

private:
    bool colonneEcrite(const TCChamp& champ);
    void executerInsert(bool silencieux);
    void lireCleCreee(bool silencieux);
    void marquerColonnes(const QString& listeColonnes);
    int executerUpdate();
    const std::vector<bool>& parametresPresents(const QString& texte);

    QString m_table;
    QString m_insert;
    QString m_texteAnalyse;
    std::vector<bool> m_presents;
    std::vector<std::unique_ptr<TCChamp>> m_champs;
    // A driver's message without the values of the secret columns.
    QString sansSecret(const QString& message) const;
};

class TCTOpt_Param_Medecin : public TCTable {
public:
    explicit TCTOpt_Param_Medecin(TCConnexion& connexion);
};

class TCTGlb_Groupe : public TCTable {
public:
    explicit TCTGlb_Groupe(TCConnexion& connexion);
};

class TCTWrk_Journal : public TCTable {
public:
    explicit TCTWrk_Journal(TCConnexion& connexion);
};
