#include "users/CSession.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Globales.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "users/CMedecin.h"

#include <QDir>

#include <memory>

namespace {
const QString kFichierMru = QStringLiteral("taravel.ini");
const QString kSectionMru = QStringLiteral("MRU");
const QString kListeResponsables = QStringLiteral("LISTE_RESPONSABLES");

std::unique_ptr<TCMessagerie> gMessagerie;

QString texteUtilisateur(const TCMedecin& medecin) {
    return medecin.prenom + QLatin1Char(' ') + medecin.nom;
}

bool mruRegistre() {
    return LocaleOption && LocaleOption->MRURegistreActif();
}

// A replacement doctor works on behalf of doctors, like the staff.
bool travaillePourDesMedecins(const TCMedecin& medecin) {
    return !medecin.EstMedecin || medecin.est_remplacant;
}
} // namespace

TCMessagerie::TCMessagerie(int codeMedecin, QString texteSignature)
    : code_medecin(codeMedecin), texte(std::move(texteSignature)) {}

bool TCMessagerie::SupprimerUnlogged() {
    try {
        Connexion->Execute(QStringLiteral("DELETE FROM WRK_MESSAGE WHERE (code_destinataire = "
                                          ":code) AND (persistance = -1) AND (status=1)"),
                           false, {{QStringLiteral(":code"), code_medecin}});
        return true;
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Erreur lors du nettoyage de la messagerie.\r\nmessage : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TCMessagerie.SupprimerUnlogged"));
        return false;
    }
}

TCMessagerie* Messagerie() {
    return gMessagerie.get();
}

const QStringList& FichiersSupportDmp() {
    static const QStringList fichiers = {QStringLiteral("cda.css"), QStringLiteral("cda_asip.xsl"),
                                         QStringLiteral("headers.xsl"), QStringLiteral("style.xsl"),
                                         QStringLiteral("utility.xsl")};
    return fichiers;
}

void Session::EnregistrerConnexion(const TCMedecin& m) {
    try {
        if (mruRegistre()) {
            LocaleOption->EcrireDerniereConnexion(m.code_medecin, m.nom, m.prenom);
            return;
        }
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("Utilisateur"),
                  QString::number(m.code_medecin));
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("DerniereConnection"),
                  QStringLiteral("Le ") + DateHeureEnFrancais(Plateforme::horloge().maintenant()));
        EcrireIni(kFichierMru, kSectionMru, QStringLiteral("DernierUtilisateur"),
                  texteUtilisateur(m));
    } catch (...) {
        // The next start merely preselects nobody.
    }
}

void Session::LireDerniereConnexion(QString& code, QString& utilisateur, QString& date) {
    if (mruRegistre()) {
        LocaleOption->LireDerniereConnexion(code, utilisateur, date);
        return;
    }
    LireIni(kFichierMru, kSectionMru, QStringLiteral("DernierUtilisateur"), utilisateur,
            QStringLiteral("inconnu"));
    LireIni(kFichierMru, kSectionMru, QStringLiteral("DerniereConnection"), date,
            QStringLiteral("inconnue"));
    LireIni(kFichierMru, kSectionMru, QStringLiteral("Utilisateur"), code, QStringLiteral("0"));
}

void Session::CopierFichiersDmp() {
    const QString serveur = Connexion ? Connexion->Params().ServerDir : QString();
    if (serveur.trimmed().isEmpty() || !LocaleOption)
        return;
    try {
        const QString dmp = JoindreChemin(serveur, QStringLiteral("DMP"));
        QDir().mkpath(CheminLocal(dmp));
        const QString temporaire = LocaleOption->GetTempPath();
        if (temporaire.isEmpty())
            return;
        for (const QString& nom : FichiersSupportDmp()) {
            const QString source = JoindreChemin(dmp, nom);
            if (FichierExiste(source))
                CopierFichier(source, JoindreChemin(temporaire, nom));
        }
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Impossible de copier les fichiers du DMP dans le dossier "
                                 "temporaire.\r\nDétails : ") +
                      MessageErreurCourante(),
                  QStringLiteral("OuvrirSession"));
    }
}

void OuvrirSession(TCMedecin& medecin, const std::function<void()>& choisirResponsables) {
    delete UtilisateurCourant;
    UtilisateurCourant = nullptr;
    gMessagerie.reset();

    UtilisateurCourant = new TCUtilisateur(&medecin);
    Session::EnregistrerConnexion(medecin);
    Session::CopierFichiersDmp();
    UtilisateurCourant->ChargerContexte();

    gMessagerie = std::make_unique<TCMessagerie>(medecin.code_medecin, texteUtilisateur(medecin));
    gMessagerie->SupprimerUnlogged();

    if (!travaillePourDesMedecins(medecin))
        return;
    TCOptionItem* liste = nullptr;
    if (!UtilisateurCourant->Options().Find(kListeResponsables, liste) && choisirResponsables)
        choisirResponsables();
    UtilisateurCourant->ChargerResponsables();
    UtilisateurCourant->ChoisirDernierResponsable();
}
