#pragma once

#include "platform/Planificateur.h"

#include <QStringList>

// The crontab of the user running the program, through the `crontab` command ("-l" to read,
// "-" to replace from the standard input).
class TPlanificateurCrontab : public IPlanificateur {
public:
    explicit TPlanificateurCrontab(QString commande = QStringLiteral("crontab"));

    QString lire() override;
    void ecrire(const QString& texte) override;

    // The command's full path, empty when it is not installed.
    QString cheminCommande() const;

private:
    struct Resultat {
        int code;
        QByteArray sortie;
        QString erreur;
    };
    Resultat executer(const QStringList& arguments, const QByteArray& entree);

    QString m_commande;
};
