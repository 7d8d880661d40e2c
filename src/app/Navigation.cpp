/*
 * Builds the program's navigation table: one entry per button of the four bar pages, each with its
 * caption, object name, page class name, page title, icon resource, help context and the factory
 * that creates its page. The table is built on the first call to TableNavigation() and the same
 * list is returned afterwards, so pointers into it stay valid. IconesNavigation() and
 * EntreeNavigation() only read a table: one lists its icons in order, the other finds an entry by
 * bar page and button. Only the user page's factory does more than create the page: it also
 * connects the shared-record configuration dialog.
 */
#include "app/Navigation.h"

#include "accounting/OptCompta.h"
#include "accounting/OptComptaGlobal.h"
#include "clinical/OptAntecedent.h"
#include "clinical/OptConsultationType.h"
#include "gateways/ConfigDMP.h"
#include "gateways/OptAssociationGed.h"
#include "gateways/OptModuleExt.h"
#include "gateways/OptPasserelle.h"
#include "gateways/OpthPrim.h"
#include "letters/OptModeleCourrier.h"
#include "letters/OptPolicePlan.h"
#include "letters/OptTraitementTexte.h"
#include "patients/OptFusion.h"
#include "patients/OptHistorique.h"
#include "patients/OptListePatient.h"
#include "patients/OptMaintenance.h"
#include "references/OptChampSupp.h"
#include "references/OptTablesReferences.h"
#include "references/OptTelephone.h"
#include "settings/OptConsultation.h"
#include "settings/OptPreferenceGenerale.h"
#include "settings/OptPreferenceUtilisateur.h"
#include "settings/OptStationDivers.h"
#include "users/OptAclIndividuelle.h"
#include "users/OptGroupeGestion.h"
#include "users/UserGestion.h"

// Pages, by subsystem: each page written is registered below with Page<TfOpt...>().

namespace {

// The user page, whose "  Accès DMP" opens the shared-record configuration dialog.
TFabriquePage PageUtilisateurs() {
    // The page is created with the owner passed in, so its lifetime follows that widget, not the
    // table.
    return [](TContexte& contexte, QWidget* proprietaire) -> TfOptGenericForm* {
        auto* page = new TfUserGestion(contexte, proprietaire);
        // `contexte` is a reference parameter, so capturing it by reference refers to the context
        // object itself. The callback stays usable after the factory returns, for as long as that
        // context lives.
        page->DefinirAccesDMP([&contexte](QWidget* parent, QString& texte) {
            return EditerConfigurationDMP(parent, contexte, texte);
        });
        return page;
    };
}

QList<TEntreeNavigation> construireTable() {
    // Captions and titles contain accented letters and are read as UTF-8, while object and class
    // names are read as Latin-1. The icon name becomes a resource path, for example "etapes" gives
    // ":/navigation/etapes.png". With the defaults an entry may omit its help context (0) and its
    // factory (empty, meaning the page is not written).
    const auto e = [](int p, int b, const char* libelle, const char* nom, const char* classe,
                      const char* titre, const char* icone, int aide = 0,
                      TFabriquePage fabrique = {}) {
        return TEntreeNavigation{p,
                                 b,
                                 QString::fromUtf8(libelle),
                                 QString::fromLatin1(nom),
                                 QString::fromLatin1(classe),
                                 QString::fromUtf8(titre),
                                 QStringLiteral(":/navigation/") + QLatin1String(icone) +
                                     QStringLiteral(".png"),
                                 aide,
                                 std::move(fabrique)};
    };
    // The entries are in bar order: bar pages 0 to 3, and buttons numbered from 0 within each
    // page. Every (page, button) pair appears once, which gives 25 entries. IconesNavigation() and
    // any caller that walks the list rely on this order.
    return {
        e(0, 0, "Etapes Consultation", "bPersoConsultation", "TfOptConsultation",
          "Déroulement Consultation", "etapes", 20, Page<TfOptConsultation>()),
        e(0, 1, "Vue arborescente", "bPersoVueArborescente", "TfOptPolicePlan", "Police Plan",
          "arborescence", 21, Page<TfOptPolicePlan>()),
        e(0, 2, "Recettes", "bPersoRecettes", "TfOptCompta", "Option pour la comptabilités",
          "recettes", 22, Page<TfOptCompta>()),
        e(0, 3, "Préférences", "bPersoPreferences", "TfOptPreferenceUtilisateur",
          "Préférences Personnelles", "preferences", 23, Page<TfOptPreferenceUtilisateur>()),
        e(0, 4, "Sécurité", "bPersoSecurite", "TfOptAclIndividuelle", "Liste de contrôle d'Accès",
          "securite", 24, Page<TfOptAclIndividuelle>()),
        e(1, 0, "Traitement de Texte", "bStationTraitementTexte", "TfOptTraitementTexte",
          "Sélection du traitement de texte", "traitement-texte", 30, Page<TfOptTraitementTexte>()),
        e(1, 1, "Modules Externes", "bStationModulesExternes", "TfOptModuleExt", "Modules Externes",
          "modules", 31, Page<TfOptModuleExt>()),
        e(1, 2, "Ged", "bStationGed", "TfOptAssociationGed",
          "Association fichiers de Ged aux applications", "ged", 16, Page<TfOptAssociationGed>()),
        e(1, 3, "Autres", "bStationAutres", "TfOptStationDivers", "", "station", 32,
          Page<TfOptStationDivers>()),
        e(2, 0, "Consultations Types", "bGroupeConsultationsTypes", "TfOptContultationType",
          "Contultations Types", "consultations", 50, Page<TfOptContultationType>()),
        e(2, 1, "Classes Antécédents", "bGroupeClassesAntecedents", "TfOptAntecedent",
          "Paramètrage des antécédents", "antecedents", 401, Page<TfOptAntecedent>()),
        e(3, 0, "Téléphones", "bGlobalTelephones", "TfOptTelephone",
          "Paramétrage des Types de Téléphones", "telephones", 13, Page<TfOptTelephone>()),
        e(3, 1, "Champs personalisés", "bGlobalChampsSupp", "TfOptChampsSupp", "fOptChampsSupp",
          "champs", 12, Page<TfOptChampsSupp>()),
        e(3, 2, "Utilisateurs", "bGlobalUtilisateurs", "TfUserGestion", "Gestion des utilisateurs",
          "utilisateurs", 11, PageUtilisateurs()),
        e(3, 3, "Groupes", "bGlobalGroupes", "TfOptGroupeGestion",
          "Gestion des Groupes d'Utilisateurs", "groupes", 10, Page<TfOptGroupeGestion>()),
        e(3, 4, "hPrim", "bGlobalhPrim", "TfOpthPrim", "Paramètre hPrim", "laboratoire", 14,
          Page<TfOpthPrim>()),
        e(3, 5, "Références", "bGlobalReferences", "TfOptTablesReferences", "Tables de Références",
          "references", 15, Page<TfOptTablesReferences>()),
        e(3, 6, "Recettes", "bGlobalRecettes", "TfOptComptaGlobal", "Paramétrage des recettes",
          "recettes", 17, Page<TfOptComptaGlobal>()),
        e(3, 7, "Courriers", "bGlobalCourriers", "TfOptModeleCourrier", "Modèles de Courriers",
          "courriers", 6, Page<TfOptModeleCourrier>()),
        e(3, 8, "Préférences", "bGlobalPreferences", "TfOptPreferenceGenerale",
          "Préférences Générales", "preferences-generales", 41, Page<TfOptPreferenceGenerale>()),
        e(3, 9, "Liste Patient", "bGlobalListePatient", "TfOptListePatient",
          "Paramétrage Liste Patient", "liste-patients", 3, Page<TfOptListePatient>()),
        e(3, 10, "Passerelles", "bGlobalPasserelles", "TfOptPasserelle", "u", "passerelles", 18,
          Page<TfOptPasserelle>()),
        e(3, 11, "Fusion Dossier", "bGlobalFusionDossier", "TfOptFusion", "Fusion de Dossiers",
          "fusion", 19, Page<TfOptFusion>()),
        e(3, 12, "Maintenance", "bGlobalMaintenance", "TfOptMaintenance", "Maintenance",
          "maintenance", 9, Page<TfOptMaintenance>()),
        e(3, 13, "Historique", "bGlobalHistorique", "TfOptHistorique",
          "Historique des modifications", "historique", 60, Page<TfOptHistorique>()),
    };
}
} // namespace

// A function-local static, so the table is built once, on the first call. Every later call returns
// the same list, and the references and pointers taken from it stay valid until the program ends.
const QList<TEntreeNavigation>& TableNavigation() {
    static const QList<TEntreeNavigation> table = construireTable();
    return table;
}

// Returns one icon per entry, in table order, including repeats. "recettes" appears twice because
// entries (0,2) and (3,6) share it, so the list has 25 items.
QStringList IconesNavigation() {
    QStringList icones;
    for (const TEntreeNavigation& e : TableNavigation())
        icones.append(e.icone);
    return icones;
}

// A linear search over the given table, which may be the program's table or one built for tests.
// It returns a pointer into that list, valid only while the list is unchanged, and null when the
// pair is absent, for example (2,2).
const TEntreeNavigation* EntreeNavigation(const QList<TEntreeNavigation>& table, int pageBarre,
                                          int bouton) {
    for (const TEntreeNavigation& e : table)
        if (e.pageBarre == pageBarre && e.bouton == bouton)
            return &e;
    return nullptr;
}
