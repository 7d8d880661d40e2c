#pragma once

#include "core/CCnxParam.h"
#include "core/CurseurEcran.h"
#include "core/GardeVie.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class THistorique;

// Values bound to the named parameters of a statement (":name" -> value). The names may be given
// with or without their leading ":".
using TParametres = QList<QPair<QString, QVariant>>;

// A row as read, kept as the driver gave it: the names are shared by every row of the result, so
// keeping a row costs one list of values. Hash() gives it by lower-case name when it is needed.
struct TLigneBrute {
    QStringList noms; // trimmed, lower case
    QList<QVariant> valeurs;
    bool vide() const { return noms.isEmpty(); }
    QHash<QString, QVariant> Hash() const;
};

// A read-only, forward-only result of one SELECT, positioned on its first row. Columns are found
// by name without regard to case (Firebird gives unquoted aliases in upper case); each name is
// resolved once per result, so reading a row costs no search.
class TCRecordSet {
public:
    explicit TCRecordSet(QSqlQuery requete);
    bool Eof() const { return m_eof; }
    void Next();
    QVariant Valeur(const QString& colonne) const;
    bool IsNull(const QString& colonne) const;
    int AsInteger(const QString& colonne) const;
    QString AsString(const QString& colonne) const;
    double AsFloat(const QString& colonne) const;
    QDateTime AsDateTime(const QString& colonne) const;
    // The result has this column (an older database may lack an optional one).
    bool AColonne(const QString& colonne) const { return position(colonne) >= 0; }
    // The value, or siNull when the column is NULL or absent from the result.
    int AsIntegerOu(const QString& colonne, int siNull) const;
    QString AsStringOu(const QString& colonne, const QString& siNull = QString()) const;
    double AsFloatOu(const QString& colonne, double siNull) const;
    QSqlQuery& requete() { return m_requete; }
    // The positions of these columns in the result (-1 for one it lacks), found once for the
    // list (a list that lives as long as the record set: the callers' constant lists), so that a
    // loop over many rows reads each by position.
    const QList<int>& Positions(const QStringList& colonnes) const;
    // The value at a position of Positions, or siNull when it is NULL or the position is -1.
    int AsIntegerEn(int position, int siNull) const;
    QString AsStringEn(int position, const QString& siNull = QString()) const;
    // The current row: lower-case column name -> value (NULL as a null variant).
    QHash<QString, QVariant> Ligne() const;
    TLigneBrute LigneBrute() const;

private:
    int position(const QString& colonne) const;
    int indice(const QString& colonne) const;
    // The value at i of the current row, asked of the driver once per row (the MySQL driver
    // converts the text it received at each call).
    const QVariant& valeurEn(int i) const;
    int positionNonNulle(const QString& colonne) const;
    static QString texte(const QVariant& v);
    QSqlQuery m_requete;
    bool m_eof = false;
    QStringList m_colonnes;
    QStringList m_nomsLigne; // trimmed, lower case
    mutable std::vector<QVariant> m_valeurs;
    mutable std::vector<bool> m_valeursLues;
    // Positions by the names the callers use, spelt as they spell them.
    mutable QHash<QString, int> m_positions;
    mutable const void* m_listePlan = nullptr;
    mutable QList<int> m_plan;
};

// The program's single database connection.
//
// Units of work are real transactions: the outermost StartTransaction begins one, nested
// brackets join it, a Rollback anywhere marks it and the outermost bracket rolls it back. Commit
// of the outermost bracket of a marked unit rolls back and raises, so the caller's error path
// runs. Outside a bracket every statement commits by itself.
class TCConnexion {
public:
    enum class Famille { Aucune, Firebird, MySQL };

    TCConnexion();
    ~TCConnexion();
    TCConnexion(const TCConnexion&) = delete;
    TCConnexion& operator=(const TCConnexion&) = delete;

    // Seconds a statement waits for a row that another station's unit holds before it fails with
    // TexteEnregistrementOccupe: innodb_lock_wait_timeout of the MySQL sessions opened
    // afterwards, the lock time-out of the Firebird transactions started afterwards. 0: no
    // limit on Firebird, the server's own on MySQL.
    static constexpr int DelaiVerrouDefaut = 10;
    static void DefinirDelaiVerrou(int secondes);
    static int DelaiVerrou();

    TCCnxParam& Params() { return *m_params; }
    Famille famille() const { return m_famille; }
    // "firebird-2.0", "mysql-4.0" or the parameters' Protocol when one is given.
    QString Protocole() const { return m_protocole; }
    int Port() const { return m_port; }
    // The driver's message of the last failed connection attempt.
    QString DernierMessageServeur() const { return m_dernierMessage; }

    // The history of the changes made through this connection (core/Historique.h).
    THistorique& Historique() { return *m_historique; }

    // The screen cursor that OpenRecordSet uses (not owned; nullptr for none).
    void DefinirCurseurEcran(ICurseurEcran* curseur) { m_curseur = curseur; }

    void Parametrer();
    bool Connecter(bool interactif);
    bool EstConnecte() const;
    void Deconnecter();

    bool OpenRecordSet(const QString& sql, std::unique_ptr<TCRecordSet>& rs, int maxRows = 0,
                       const TParametres& parametres = {});
    // The table and column are checked against the database's metadata before anything is sent.
    bool OpenRecordSetWhere(const QString& table, const QString& colonne, const QVariant& valeur,
                            std::unique_ptr<TCRecordSet>& rs);
    int lookupInt(const QString& colonne, const QString& table, const QString& condition,
                  const TParametres& parametres = {});
    void lookupString(const QString& colonne, const QString& table, const QString& condition,
                      QString& valeur, const TParametres& parametres = {});
    static QDateTime FieldAsDateTime(const QVariant& champ) { return champ.toDateTime(); }

    void Execute(const QString& sql, bool avecTransaction, const TParametres& parametres = {});
    // Rows affected by the last statement run through Execute, ExecuterCommande or Executer.
    int LignesAffectees() const;
    QSqlQuery& Commande();
    // Runs the statement already prepared and bound on the shared command; raises the driver's
    // text on failure (also when a Firebird auto-commit fails after a successful statement).
    void ExecuterCommande();
    // The statement for this text, ready to be bound. Inside a unit it is prepared once and kept
    // until the unit ends (a prepared statement belongs to the transaction it was prepared in),
    // so a row written again and again costs no new preparation. Outside a unit: the shared
    // command, prepared again. Raises the driver's text when the server refuses the text.
    QSqlQuery& Preparer(const QString& texte);
    // Runs a statement from Preparer once bound; raises as ExecuterCommande does.
    void Executer(QSqlQuery& requete);

    bool TableExist(const QString& nom);
    void GetTableNames(QStringList& liste);
    void GetPrimaryKey(const QString& table, QString& colonne);
    // Lower-case names of the table's columns, read once per table (empty for an unknown table).
    QStringList ColonnesTable(const QString& table);
    bool GenerateurExist(const QString& nom);
    int GenerateurGet(const QString& nom, int pas);
    int GenerateurFix(const QString& nom, int valeur);

    int StartTransaction(const QString& libelle = QString());
    void Commit(int ticket);
    void Rollback(int ticket);
    bool DansTransaction() const;
    // True inside a unit that a failure has already condemned to roll back: what follows in it
    // is wasted work.
    bool UniteCondamnee() const { return m_profondeur > 0 && m_annulee; }
    // Registers an action run if the current unit rolls back (discarded when it commits), in the
    // reverse order of registration. Outside a unit it is ignored.
    void AuRetourArriere(std::function<void()> action);
    // The key of an item inserted in the current unit goes back to 0 if the unit rolls back (the
    // row goes with it, so the item is inserted again next time), unless the item was freed.
    void CleAZeroAuRetourArriere(int& cle, const TGardeVie& garde);
    // How many times a row was written through this connection, for the objects that keep a
    // row as read: a copy read before the last of them is out of date, even when this program
    // wrote it through another copy.
    quint64 EcrituresLigne(const QString& table, qint64 cle) const {
        return m_ecrituresLignes.value(qMakePair(table, cle));
    }
    void NoterEcritureLigne(const QString& table, qint64 cle) {
        ++m_ecrituresLignes[qMakePair(table, cle)];
    }

    QString QuoteChar() const { return QStringLiteral("'"); }
    QString WildcardAll() const { return QStringLiteral("%"); }
    QString WildcardOne() const { return QStringLiteral("_"); }
    QString QuoteValue(const QString& valeur, bool avecQuotes) const;
    QString IsNullExpr(const QString& colonne) const;
    QString LikeExpr(const QString& colonne, const QString& valeur) const;
    // LikeExpr with the pattern bound to the named parameter instead of pasted.
    QString LikeExprParam(const QString& colonne, const QString& nomParametre) const;
    // The statement with its row limit: "FIRST n" after the first SELECT on Firebird,
    // " LIMIT n" at the end elsewhere; unchanged when maxRows <= 0.
    QString AvecLimite(const QString& sql, int maxRows);

    QSqlDatabase& base() { return m_base; }

private:
    bool tenterOuverture(const QString& sql, const TParametres& parametres,
                         std::unique_ptr<TCRecordSet>& rs);
    bool ouvrirAvecReprise(const QString& sql, const TParametres& parametres,
                           std::unique_ptr<TCRecordSet>& rs);
    void reconnecter();
    bool ouvrir();
    void verifierConnecte(const QString& emplacement) const;
    void verifierIdentifiants(const QString& table, const QString& colonne);
    int compterTables(const QString& sql, const QString& nom);
    void terminerUnite(bool valider);
    void annulerUnite();
    void oublierPreparees();
    template <typename Lecture>
    bool lookup(const QString& sql, const TParametres& parametres, const QString& emplacement,
                Lecture lire);

    std::unique_ptr<TCCnxParam> m_params;
    Famille m_famille = Famille::Aucune;
    QString m_protocole;
    int m_port = 0;
    QString m_dernierMessage;
    QString m_nomConnexion;
    QSqlDatabase m_base;
    std::unique_ptr<QSqlQuery> m_commande;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_preparees;
    // The statement LignesAffectees asks (the shared command when none was run since).
    QSqlQuery* m_derniere = nullptr;
    int m_profondeur = 0;
    bool m_annulee = false;
    std::vector<std::function<void()>> m_retourArriere;
    QHash<QPair<QString, qint64>, quint64> m_ecrituresLignes;
    QHash<QString, QStringList> m_colonnes;
    ICurseurEcran* m_curseur = nullptr;
    std::unique_ptr<THistorique> m_historique;
};

// Runs a unit of work: in its own bracket when avecTransaction, joining the caller's unit when
// there is one (so that a failure here makes the caller's unit roll back), else statement by
// statement. On error: rollback, the error window with texte + the error's message under
// emplacement, and false. An EDejaSignalee (a step that showed its own error) rolls back
// without a second message.
bool ExecuterUnite(TCConnexion& connexion, const QString& libelle, const QString& emplacement,
                   const QString& texte, bool avecTransaction,
                   const std::function<void()>& travail);
// The same, with a text made when the error is shown (it may tell how far the work went).
bool ExecuterUnite(TCConnexion& connexion, const QString& libelle, const QString& emplacement,
                   const std::function<QString()>& texte, bool avecTransaction,
                   const std::function<void()>& travail);

// Takes the items that aRetirer picks out of the list (their rows are deleted in the current
// unit): if the unit rolls back they go back to their places, then remis runs, unless the
// owner of the list (guarded by garde) is gone.
template <class T, class Choix>
void RetirerJusquAuRetourArriere(TCConnexion& connexion, const TGardeVie& garde,
                                 std::vector<std::unique_ptr<T>>& items, Choix aRetirer,
                                 std::function<void()> remis = {}) {
    using Retire = std::pair<size_t, std::unique_ptr<T>>;
    auto retires = std::make_shared<std::vector<Retire>>();
    for (size_t i = items.size(); i-- > 0;) {
        if (!aRetirer(*items[i]))
            continue;
        retires->emplace_back(i, std::move(items[i]));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (retires->empty())
        return;
    connexion.AuRetourArriere(garde.proteger([&items, retires, remis] {
        for (auto it = retires->rbegin(); it != retires->rend(); ++it) {
            const size_t place = std::min(it->first, items.size());
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(place), std::move(it->second));
        }
        retires->clear();
        if (remis)
            remis();
    }));
}

// A statement that waited too long for a row another station is changing.
extern const QString TexteEnregistrementOccupe;
// The text of a driver's error: the server's own message (never the driver's English words), in
// French for the errors the user can act on (a row in use) and for those without a server text.
QString TexteErreurServeur(const QSqlError& erreur);
// The French text of an error that carries no server message.
QString TexteErreurPilote(const QSqlError& erreur);

// Binds the values on a prepared query.
void LierParametres(QSqlQuery& requete, const TParametres& parametres);
