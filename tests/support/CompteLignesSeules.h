#pragma once

#include "core/CConnexion.h"

#include <QCoreApplication>
#include <QString>

// On a MariaDB test database: an account of the private server that may read and write the
// database's rows but create nothing, made through the administrator's connection and dropped
// when this object goes.
class TCompteLignesSeules {
public:
    TCompteLignesSeules(TCConnexion& admin, const QString& base, const QString& prefixe)
        : m_admin(admin), m_nom(prefixe + QString::number(QCoreApplication::applicationPid())),
          m_motDePasse(QStringLiteral("Mdp-%1").arg(QCoreApplication::applicationPid())) {
        supprimer();
        m_admin.Execute(QStringLiteral("CREATE USER '") + m_nom +
                            QStringLiteral("'@'%' IDENTIFIED BY '") + m_motDePasse +
                            QLatin1Char('\''),
                        false);
        m_admin.Execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `") + base +
                            QStringLiteral("`.* TO '") + m_nom + QStringLiteral("'@'%'"),
                        false);
    }
    ~TCompteLignesSeules() {
        try {
            supprimer();
        } catch (...) {
        }
    }
    TCompteLignesSeules(const TCompteLignesSeules&) = delete;
    TCompteLignesSeules& operator=(const TCompteLignesSeules&) = delete;

    const QString& Nom() const { return m_nom; }
    const QString& MotDePasse() const { return m_motDePasse; }

private:
    void supprimer() {
        m_admin.Execute(QStringLiteral("DROP USER IF EXISTS '") + m_nom + QStringLiteral("'@'%'"),
                        false);
    }

    TCConnexion& m_admin;
    QString m_nom;
    QString m_motDePasse;
};
