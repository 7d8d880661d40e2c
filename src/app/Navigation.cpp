#include "app/Navigation.h"

#include <QMap>
#include <QStyle>

namespace {
using S = QStyle;

QList<TEntreeNavigation> construireTable() {
    const auto e = [](int p, int b, const char* libelle, const char* nom, const char* classe,
                      const char* titre, S::StandardPixmap icone) {
        return TEntreeNavigation{p,
                                 b,
                                 QString::fromUtf8(libelle),
                                 QString::fromLatin1(nom),
                                 QString::fromLatin1(classe),
                                 QString::fromUtf8(titre),
                                 int(icone)};
    };
    return {
        e(0, 0, "Etapes Consultation", "bPersoConsultation", "TfOptConsultation",
          "Déroulement Consultation", S::SP_FileDialogListView),
        e(0, 1, "Vue arborescente", "bPersoVueArborescente", "TfOptPolicePlan", "Police Plan",
          S::SP_FileDialogDetailedView),
        e(0, 2, "Recettes", "bPersoRecettes", "TfOptCompta", "Option pour la comptabilités",
          S::SP_FileDialogInfoView),
        e(0, 3, "Préférences", "bPersoPreferences", "TfOptPreferenceUtilisateur",
          "Préférences Personnelles", S::SP_DesktopIcon),
        e(0, 4, "Sécurité", "bPersoSecurite", "TfOptAclIndividuelle", "Liste de contrôle d'Accès",
          S::SP_VistaShield),
        e(1, 0, "Traitement de Texte", "bStationTraitementTexte", "TfOptTraitementTexte",
          "Sélection du traitement de texte", S::SP_FileIcon),
        e(1, 1, "Modules Externes", "bStationModulesExternes", "TfOptModuleExt", "Modules Externes",
          S::SP_DriveNetIcon),
        e(1, 2, "Ged", "bStationGed", "TfOptAssociationGed",
          "Association fichiers de Ged aux applications", S::SP_DirOpenIcon),
        e(1, 3, "Autres", "bStationAutres", "TfOptStationDivers", "", S::SP_ComputerIcon),
        e(2, 0, "Consultations Types", "bGroupeConsultationsTypes", "TfOptContultationType",
          "Contultations Types", S::SP_FileDialogContentsView),
        e(2, 1, "Classes Antécédents", "bGroupeClassesAntecedents", "TfOptAntecedent",
          "Paramètrage des antécédents", S::SP_DirIcon),
        e(3, 0, "Téléphones", "bGlobalTelephones", "TfOptTelephone",
          "Paramétrage des Types de Téléphones", S::SP_MessageBoxInformation),
        e(3, 1, "Champs personalisés", "bGlobalChampsSupp", "TfOptChampsSupp", "fOptChampsSupp",
          S::SP_FileDialogNewFolder),
        e(3, 2, "Utilisateurs", "bGlobalUtilisateurs", "TfUserGestion", "Gestion des utilisateurs",
          S::SP_DirHomeIcon),
        e(3, 3, "Groupes", "bGlobalGroupes", "TfOptGroupeGestion",
          "Gestion des Groupes d'Utilisateurs", S::SP_DirLinkIcon),
        e(3, 4, "hPrim", "bGlobalhPrim", "TfOpthPrim", "Paramètre hPrim", S::SP_DriveFDIcon),
        e(3, 5, "Références", "bGlobalReferences", "TfOptTablesReferences", "Tables de Références",
          S::SP_FileDialogToParent),
        e(3, 6, "Recettes", "bGlobalRecettes", "TfOptComptaGlobal", "Paramétrage des recettes",
          S::SP_DialogSaveButton),
        e(3, 7, "Courriers", "bGlobalCourriers", "TfOptModeleCourrier", "Modèles de Courriers",
          S::SP_FileLinkIcon),
        e(3, 8, "Préférences", "bGlobalPreferences", "TfOptPreferenceGenerale",
          "Préférences Générales", S::SP_DesktopIcon),
        e(3, 9, "Liste Patient", "bGlobalListePatient", "TfOptListePatient",
          "Paramétrage Liste Patient", S::SP_FileDialogDetailedView),
        e(3, 10, "Passerelles", "bGlobalPasserelles", "TfOptPasserelle", "u", S::SP_BrowserReload),
        e(3, 11, "Fusion Dossier", "bGlobalFusionDossier", "TfOptFusion", "Fusion de Dossiers",
          S::SP_ArrowForward),
        e(3, 12, "Maintenance", "bGlobalMaintenance", "TfOptMaintenance", "Maintenance",
          S::SP_BrowserStop),
    };
}

int cle(int pageBarre, int bouton) {
    return pageBarre * 100 + bouton;
}

struct Etat {
    QMap<int, TFabriquePage> fabriques;
    bool pagesEnregistrees = false;
    Navigation::Crochets crochets = CrochetsProgramme();
};

Etat& etat() {
    static Etat e;
    if (!e.pagesEnregistrees) {
        e.pagesEnregistrees = true;
        EnregistrerPagesProgramme();
    }
    return e;
}
} // namespace

const QList<TEntreeNavigation>& TableNavigation() {
    static const QList<TEntreeNavigation> table = construireTable();
    return table;
}

const TEntreeNavigation* EntreeNavigation(int pageBarre, int bouton) {
    for (const TEntreeNavigation& e : TableNavigation())
        if (e.pageBarre == pageBarre && e.bouton == bouton)
            return &e;
    return nullptr;
}

namespace Navigation {
TFabriquePage fabrique(int pageBarre, int bouton) {
    return etat().fabriques.value(cle(pageBarre, bouton));
}

void definirFabrique(int pageBarre, int bouton, TFabriquePage fabrique) {
    etat().fabriques.insert(cle(pageBarre, bouton), std::move(fabrique));
}

void reinitialiserFabriques() {
    Etat& e = etat();
    e.fabriques.clear();
    EnregistrerPagesProgramme();
}

Crochets& crochets() {
    return etat().crochets;
}

void reinitialiserCrochets() {
    etat().crochets = CrochetsProgramme();
}
} // namespace Navigation
