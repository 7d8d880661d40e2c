#include "Rapport.h"

#include <QLocale>

#include <iostream>

namespace {
const QLocale kFrancais(QLocale::French, QLocale::France);
const QString kAbsent = QStringLiteral("—");
const QString kEchec = QStringLiteral("échec");

QString nombre(double valeur, int decimales) {
    return kFrancais.toString(valeur, 'f', decimales);
}

QString colonne(const QString& texte, qsizetype largeur, bool aDroite) {
    return aDroite ? texte.rightJustified(largeur) : texte.leftJustified(largeur);
}
} // namespace

QString Mesure::Nom(const QString& mesure, const TBaseMesure& base, const QString& source) {
    return mesure + QLatin1Char('/') + base.id + QLatin1Char('/') + source;
}

TRapport::TRapport(QList<TBaseMesure> bases, QMap<QString, qint64> patients, int lignes)
    : m_bases(std::move(bases)), m_patients(std::move(patients)), m_lignes(lignes) {}

void TRapport::ecrire(const QString& texte) {
    std::cout << texte.toStdString() << std::endl;
}

bool TRapport::ReportContext(const Context& contexte) {
    ecrire(QStringLiteral("Mesures de performance de TavAdmin (") +
           QString::number(contexte.cpu_info.num_cpus) + QStringLiteral(" processeurs)."));
    for (const TBaseMesure& b : m_bases)
        ecrire(QStringLiteral("  ") + b.libelle + QStringLiteral(" : ") + b.base +
               QStringLiteral(" (") + kFrancais.toString(m_patients.value(b.id)) +
               QStringLiteral(" patients)"));
    ecrire(QString());
    return true;
}

void TRapport::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        const QString nom = QString::fromStdString(run.run_name.function_name);
        Resultat r;
        r.reussi = !run.error_occurred && run.iterations > 0;
        if (r.reussi) {
            r.secondes = run.real_accumulated_time / double(run.iterations);
            ecrire(QStringLiteral("  ") + nom + QStringLiteral(" : ") + duree(&r) +
                   QStringLiteral(" par itération (") + QString::number(run.iterations) +
                   QStringLiteral(" itérations)"));
        } else {
            r.erreur = QString::fromStdString(run.error_message);
            ++m_echecs;
            ecrire(QStringLiteral("  ") + nom + QStringLiteral(" : échec. ") + r.erreur);
        }
        m_resultats.insert(nom, r);
    }
}

const TRapport::Resultat* TRapport::trouver(const QString& nom) const {
    const auto it = m_resultats.constFind(nom);
    return it == m_resultats.constEnd() ? nullptr : &*it;
}

QString TRapport::duree(const Resultat* r) const {
    if (!r)
        return kAbsent;
    if (!r->reussi)
        return kEchec;
    const double ms = r->secondes * 1000;
    return ms >= 1000 ? nombre(r->secondes, 2) + QStringLiteral(" s")
                      : nombre(ms, ms >= 100 ? 0 : 1) + QStringLiteral(" ms");
}

QString TRapport::debit(const Resultat* r) const {
    if (!r)
        return kAbsent;
    if (!r->reussi || r->secondes <= 0)
        return kEchec;
    return kFrancais.toString(qRound64(m_lignes / r->secondes)) + QStringLiteral(" lignes/s");
}

// Time of the program over time of the client: above 1, the program is that many times slower.
QString TRapport::rapport(const Resultat* tavadmin, const Resultat* client) {
    if (!tavadmin || !client || !tavadmin->reussi || !client->reussi || client->secondes <= 0)
        return kAbsent;
    return nombre(tavadmin->secondes / client->secondes, 2);
}

QList<TRapport::Ligne> TRapport::lignesBase(const TBaseMesure& base) const {
    using namespace Mesure;
    const Resultat* cnx = trouver(Nom(OuvertureConnexion, base, TavAdmin));
    const Resultat* cnxClient = trouver(Nom(OuvertureConnexion, base, Client));
    const Resultat* cnxRelance = trouver(Nom(OuvertureConnexion, base, ClientRelance));
    const Resultat* ins = trouver(Nom(Insertions, base, TavAdmin));
    const Resultat* insClient = trouver(Nom(Insertions, base, Client));
    const Resultat* maj = trouver(Nom(MisesAJour, base, TavAdmin));
    const Resultat* majClient = trouver(Nom(MisesAJour, base, Client));
    const QString unite = kFrancais.toString(m_lignes) + QStringLiteral(" en une transaction");
    return {
        {base.libelle, QStringLiteral("Connexion + options globales (1)"), duree(cnx),
         duree(cnxClient), rapport(cnx, cnxClient)},
        {QString(), QStringLiteral("  client relancé à chaque connexion (2)"), duree(cnx),
         duree(cnxRelance), rapport(cnx, cnxRelance)},
        {QString(), QStringLiteral("Insertions OPT_PARAM_MEDECIN, ") + unite, debit(ins),
         debit(insClient), rapport(ins, insClient)},
        {QString(), QStringLiteral("Mises à jour OPT_PARAM_MEDECIN, ") + unite, debit(maj),
         debit(majClient), rapport(maj, majClient)},
    };
}

void TRapport::ecrireTableau(const QList<Ligne>& lignes) {
    const Ligne titres{QStringLiteral("Base"), QStringLiteral("Mesure"), QStringLiteral("TavAdmin"),
                       QStringLiteral("Client du serveur"), QStringLiteral("Rapport (3)")};
    qsizetype l[5] = {0, 0, 0, 0, 0};
    for (const Ligne& x : QList<Ligne>{titres} + lignes) {
        const QString champs[5] = {x.base, x.mesure, x.tavadmin, x.client, x.rapport};
        for (int i = 0; i < 5; ++i)
            l[i] = std::max(l[i], champs[i].size());
    }
    auto ligne = [&](const Ligne& x) {
        ecrire(
            colonne(x.base, l[0], false) + QStringLiteral(" | ") + colonne(x.mesure, l[1], false) +
            QStringLiteral(" | ") + colonne(x.tavadmin, l[2], true) + QStringLiteral(" | ") +
            colonne(x.client, l[3], true) + QStringLiteral(" | ") + colonne(x.rapport, l[4], true));
    };
    ligne(titres);
    ecrire(QString(l[0] + l[1] + l[2] + l[3] + l[4] + 12, QLatin1Char('-')));
    for (const Ligne& x : lignes)
        ligne(x);
}

void TRapport::Finalize() {
    QList<Ligne> lignes;
    for (const TBaseMesure& b : m_bases)
        lignes += lignesBase(b);
    ecrire(QString());
    ecrire(QStringLiteral("Résultats"));
    ecrire(QString());
    ecrireTableau(lignes);
    ecrire(QString());
    ecrire(QStringLiteral(
        "(1) Durée d'une connexion : paramétrage, ouverture, lecture des options globales du "
        "cabinet, fermeture.\n    Client : 20 connexions successives dans un même processus, "
        "chacune lisant les mêmes options."));
    ecrire(QStringLiteral("(2) Client : un processus lancé pour chaque connexion (démarrage "
                          "du programme compris)."));
    ecrire(QStringLiteral(
        "(3) Durée de TavAdmin divisée par celle du client : au-dessus de 1, TavAdmin est "
        "d'autant plus lent.\n    Pour les insertions et les mises à jour, le démarrage et la "
        "connexion du client sont mesurés à part et déduits."));
    if (m_echecs > 0)
        ecrire(QStringLiteral("\n") + QString::number(m_echecs) +
               QStringLiteral(" mesure(s) en échec : voir les messages ci-dessus."));
}
