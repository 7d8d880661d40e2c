#pragma once

#include "core/CConnexion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The history of the changes TavAdmin makes in the practice's database: who, when (the server's
// clock), from which station and screen, which row of which table, and each changed column
// before and after. It lives in tables of TavAdmin's own, beside the practice's, that the
// practice's other program does not know. A change is written in the unit of work that makes
// it: a unit that rolls back leaves no history.

enum class OperationHistorique { Ajout, Modification, Suppression, Resume };

// One column of a changed row. A secret column (a password, a code) is recorded as changed,
// never with its values.
struct TValeurHistorique {
    QString colonne; // lower case
    QVariant avant;  // null: NULL, or nothing before (a new row)
    QVariant apres;  // null: NULL, or nothing after (a deleted row)
    bool secret = false;
    bool operator==(const TValeurHistorique&) const = default;
};

// One changed row, or the summary of a bulk operation (a merge: the source and target in cle
// and libelle, one value per table with the rows moved in apres).
struct TChangementHistorique {
    OperationHistorique operation = OperationHistorique::Modification;
    QString table;   // upper case
    QString cle;     // the row's key as text
    QString libelle; // what names the row for a person
    QList<TValeurHistorique> valeurs;
};

// Who makes the changes: set at login (the user), from the station's name, and by the screen
// or command that writes.
struct TAuteurHistorique {
    int codeMedecin = 0; // 0: the system account of a command-line run
    QString utilisateur;
    QString poste;
    QString ecran;
};

// A stored history row.
struct TEntreeHistorique {
    int code = 0;
    QDateTime date;
    TAuteurHistorique auteur;
    TChangementHistorique changement;
};

// The screen that writes, for every connection while it lives: a page sets its caption while
// it applies, a command its name. The innermost one wins, and it wins over Auteur().ecran.
class TEcranHistorique {
public:
    explicit TEcranHistorique(const QString& ecran);
    ~TEcranHistorique();
    TEcranHistorique(const TEcranHistorique&) = delete;
    TEcranHistorique& operator=(const TEcranHistorique&) = delete;
    // The screen in force (empty: none).
    static QString Courant();

private:
    QString m_precedent;
};

class THistorique {
public:
    enum class Etat { NonVerifie, Actif, Absent };

    explicit THistorique(TCConnexion& connexion);

    // The history's tables (upper case), and the statements that create them and their indexes.
    static QStringList Tables();
    static QStringList InstructionsCreation(TCConnexion::Famille famille);
    // The letter stored for an operation, and back (Modification for an unknown letter).
    static QString CodeOperation(OperationHistorique operation);
    static OperationHistorique OperationDuCode(const QString& code);
    // The values as stored in the row's "valeurs" text, and back.
    static QString ValeursVersTexte(const QList<TValeurHistorique>& valeurs);
    static QList<TValeurHistorique> ValeursDepuisTexte(const QString& texte);

    // Looks for the tables once per connection (again after Oublier) and creates those missing
    // when the database account may: Actif, or Absent with RaisonAbsence. Outside any unit.
    Etat Verifier();
    Etat etat() const { return m_etat; }
    bool Actif() const { return m_etat == Etat::Actif; }
    // Why the history is not kept (French, for the user and the station check).
    QString RaisonAbsence() const { return m_raison; }
    // Forgets what Verifier found (after a reconnection to another database).
    void Oublier();

    TAuteurHistorique& Auteur() { return m_auteur; }
    // The author of a command-line run: the system account, the station, and the command as the
    // screen.
    void AuteurSysteme(const QString& commande);

    // Writes the change with the current author, in the current unit (outside a unit, in one of
    // its own). Nothing while the history is not active or suspended. Raises EErreur when the
    // row cannot be written, so that the unit making the change fails with it.
    void Noter(const TChangementHistorique& changement);
    // Writes the changes, in this order, as Noter writes each one; several rows go in one
    // statement (thousands of rows cost tens of statements, not thousands).
    void NoterTous(const QList<TChangementHistorique>& changements);

    // While a suspension lives, nothing is written (a bulk load that records its summary).
    class Suspension {
    public:
        explicit Suspension(THistorique& historique);
        ~Suspension();
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        THistorique& m_historique;
    };
    bool Suspendu() const { return m_suspensions > 0; }

private:
    void creerTables(const QStringList& manquantes);
    void ecrire(const TChangementHistorique& changement);
    void ecrireTous(const QList<TChangementHistorique>& changements);
    QString ecran() const;

    TCConnexion& m_connexion;
    Etat m_etat = Etat::NonVerifie;
    QString m_raison;
    TAuteurHistorique m_auteur;
    int m_suspensions = 0;
};
