#pragma once

#include "platform/Planificateur.h"

#include <QStringList>

// The crontab of the user running the program, through the `crontab` command ("-l" to read,
// "-" to replace from the standard input). Given a user name, the table of that user instead
// ("-u", which only the superuser may use). A table is read as "crontab -l" lists it; one whose
// listing may stand for carriage returns is not written back (see ecrire).
class TPlanificateurCrontab : public IPlanificateur {
public:
    explicit TPlanificateurCrontab(QString commande = QStringLiteral("crontab"),
                                   QString utilisateur = QString());

    QByteArray lire() override;
    void ecrire(const QByteArray& texte) override;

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
    QString m_utilisateur;
};
