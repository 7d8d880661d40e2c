#include "setup/Station.h"

#include "setup/ModelesDemo.h"

#include "core/CAppNames.h"
#include "core/Erreur.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Station {

namespace {

const QStringList kDossiersPartage = {QStringLiteral("modeles"), QStringLiteral("courriers"),
                                      QStringLiteral("pieces"), QStringLiteral("ged"),
                                      QStringLiteral("hprim")};

QString cleApplication() {
    return QStringLiteral("Software\\") + AppNames().Editeur + QLatin1Char('\\') +
           AppNames().NomApplication;
}

void creerDossier(const QString& chemin) {
    if (!QDir().mkpath(chemin))
        throw EErreur(QStringLiteral("Impossible de créer le dossier ") + chemin +
                      QLatin1Char('.'));
}

QString dans(const QString& dossier, const QString& nom) {
    return QDir(dossier).filePath(nom);
}

void ecrireRegistre(const TEmplacements& e) {
    TRegistreFichiers registre(e.fichierUtilisateur(), e.fichierLocal());
    const QString app = cleApplication();
    const QString cnx = app + QStringLiteral("\\Cnx");
    const QString chemins = app + QStringLiteral("\\Chemins");
    registre.creerCle(Ruche::Utilisateur, app);
    registre.ecrireEntier(Ruche::Local, app, QStringLiteral("cnxregmode"), 0);
    registre.ecrireChaine(Ruche::Local, cnx, QStringLiteral("ParamFilePath"), e.partage);
    registre.ecrireEntier(Ruche::Local, cnx, QStringLiteral("AutoLoadParam"), -1);
    const QList<QPair<QString, QString>> valeurs = {
        {QStringLiteral("Modele"), QStringLiteral("modeles")},
        {QStringLiteral("Courrier"), QStringLiteral("courriers")},
        {QStringLiteral("Piece"), QStringLiteral("pieces")},
        {QStringLiteral("Ged"), QStringLiteral("ged")},
        {QStringLiteral("hPrim"), QStringLiteral("hprim")}};
    for (const auto& [nom, dossier] : valeurs)
        registre.ecrireChaine(Ruche::Local, chemins, nom, dans(e.partage, dossier));
    // The station options as a new station has them: the last login kept in the registry, no
    // automatic log-off.
    const QString locale = app + QStringLiteral("\\OptionLocale");
    registre.ecrireEntier(Ruche::Local, locale, QStringLiteral("MRURegistreActif"), -1);
    registre.ecrireEntier(Ruche::Local, locale, QStringLiteral("AutoLogOff"), 0);
}

void ecrireIni(const TEmplacements& e, const TCible& c) {
    TProfilPriveFichiers profils(e.dossierWindows());
    const QString f = e.fichierIni();
    const QString cnx = QStringLiteral("CNX");
    profils.ecrire(f, cnx, QStringLiteral("DataBaseType"), c.typeServeur());
    profils.ecrire(f, cnx, QStringLiteral("DataBaseName"), c.base);
    profils.ecrire(f, cnx, QStringLiteral("Host"),
                   c.genre == TCible::Genre::FirebirdFichier ? QString() : c.hote);
    profils.ecrire(f, cnx, QStringLiteral("Port"),
                   c.port > 0 ? QString::number(c.port) : QString());
    profils.ecrire(f, cnx, QStringLiteral("Login"), c.utilisateur);
    profils.ecrire(f, cnx, QStringLiteral("PassWord"), c.motDePasse);
    profils.ecrire(f, cnx, QStringLiteral("Charset"), c.charset());
    profils.ecrire(f, QStringLiteral("CHEMINS"), QStringLiteral("Modele"), e.dossierModeles());
    profils.ecrire(f, QStringLiteral("CHEMINS"), QStringLiteral("ServerDir"), e.partage);
}

} // namespace

QString TEmplacements::fichierUtilisateur() const {
    return dans(station, QStringLiteral("utilisateur.reg"));
}
QString TEmplacements::fichierLocal() const {
    return dans(station, QStringLiteral("machine.reg"));
}
QString TEmplacements::dossierWindows() const {
    return dans(station, QStringLiteral("windows"));
}
QString TEmplacements::fichierIni() const {
    return dans(partage, AppNames().FichierIni);
}
QString TEmplacements::dossierModeles() const {
    return dans(partage, QStringLiteral("modeles"));
}

QStringList FichiersExistants(const TEmplacements& e) {
    QStringList fichiers = {e.fichierUtilisateur(), e.fichierLocal(), e.fichierIni()};
    for (const ModelesDemo::Modele& m : ModelesDemo::Modeles())
        fichiers.append(dans(e.dossierModeles(), m.fichier));
    QStringList existants;
    for (const QString& f : fichiers)
        if (QFileInfo::exists(f))
            existants.append(f);
    return existants;
}

void SupprimerFichiers(const TEmplacements& e) {
    for (const QString& f : FichiersExistants(e))
        if (!QFile::remove(f))
            throw EErreur(QStringLiteral("Impossible de supprimer le fichier ") + f +
                          QLatin1Char('.'));
}

void Ecrire(const TEmplacements& e, const TCible& cible, bool avecModeles) {
    creerDossier(e.dossierWindows());
    for (const QString& d : kDossiersPartage)
        creerDossier(dans(e.partage, d));
    creerDossier(dans(e.dossierModeles(), QStringLiteral("Backup")));
    creerDossier(dans(e.dossierModeles(), QStringLiteral("Corbeille")));
    ecrireRegistre(e);
    ecrireIni(e, cible);
    if (avecModeles)
        ModelesDemo::EcrireFichiers(e.dossierModeles());
}

} // namespace Station
