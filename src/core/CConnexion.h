#pragma once

#include "core/CCnxParam.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Values bound to the named parameters of a statement (":name" -> value).
using TParametres = QList<QPair<QString, QVariant>>;

// A read-only, forward-only result of one SELECT, positioned on its first row.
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
    QSqlQuery& requete() { return m_requete; }

private:
    int indice(const QString& colonne) const;
    QSqlQuery m_requete;
    bool m_eof = false;
};

// The program's single database connection.
class TCConnexion {
public:
    enum class Famille { Aucune, Firebird, MySQL };

    TCConnexion();
    ~TCConnexion();
    TCConnexion(const TCConnexion&) = delete;
    TCConnexion& operator=(const TCConnexion&) = delete;

    TCCnxParam& Params() { return *m_params; }
    Famille famille() const { return m_famille; }

    void Parametrer();
    bool Connecter(bool interactif);
    bool EstConnecte() const;
    void Deconnecter();

    bool OpenRecordSet(const QString& sql, std::unique_ptr<TCRecordSet>& rs, int maxRows = 0,
                       const TParametres& parametres = {});
    bool OpenRecordSetWhere(const QString& table, const QString& colonne, const QVariant& valeur,
                            std::unique_ptr<TCRecordSet>& rs);
    int lookupInt(const QString& colonne, const QString& table, const QString& condition,
                  const TParametres& parametres = {});
    void lookupString(const QString& colonne, const QString& table, const QString& condition,
                      QString& valeur, const TParametres& parametres = {});

    void Execute(const QString& sql, bool avecTransaction, const TParametres& parametres = {});
    // Rows affected by the last statement of the shared command.
    int LignesAffectees() const;
    QSqlQuery& Commande();

    bool TableExist(const QString& nom);
    void GetTableNames(QStringList& liste);
    void GetPrimaryKey(const QString& table, QString& colonne);
    bool GenerateurExist(const QString& nom);
    int GenerateurGet(const QString& nom, int pas);
    int GenerateurFix(const QString& nom, int valeur);

    int StartTransaction(const QString& libelle = QString());
    void Commit(int ticket);
    void Rollback(int ticket);
    bool DansTransaction() const;

    QString QuoteChar() const { return QStringLiteral("'"); }
    QString WildcardAll() const { return QStringLiteral("%"); }
    QString WildcardOne() const { return QStringLiteral("_"); }
    QString QuoteValue(const QString& valeur, bool avecQuotes) const;
    QString IsNullExpr(const QString& colonne) const;
    QString LikeExpr(const QString& colonne, const QString& valeur) const;

    QSqlDatabase& base() { return m_base; }

private:
    std::unique_ptr<TCCnxParam> m_params;
    Famille m_famille = Famille::Aucune;
    QString m_nomConnexion;
    QSqlDatabase m_base;
    std::unique_ptr<QSqlQuery> m_commande;
    int m_profondeur = 0;
    bool m_annulee = false;
};
