/*
 * Builds the station's miscellaneous options page with two tabs: one for the daily task that
 * stores the technical forms as PDF, and one with two checkboxes bound to TCOptionsStation fields.
 * The constructor first creates the widgets through the tab builders, then binds the checkboxes
 * and connects the two buttons. FormShow asks the platform's task scheduler whether the task
 * exists and shows or hides the delete button to match. The add and delete handlers change the
 * scheduler and keep that button in step. Scheduler failures arrive as EErreur and are shown to
 * the user, not propagated.
 */
#include "settings/OptStationDivers.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"
#include "settings/CReglagesSecrets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name from Latin-1 text and returns the same pointer, so a widget can be made and
// named in one expression.
template <class W> W* nomme(W* w, const char* nom) {
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

// Makes a named line edit holding texte. A width of 0 or less, the default, leaves its width
// uncapped, as for the login and password fields.
QLineEdit* champ(QWidget* parent, const char* nom, const QString& texte, int largeur = 0) {
    auto* e = nomme(new QLineEdit(texte, parent), nom);
    if (largeur > 0)
        e->setMaximumWidth(largeur);
    return e;
}
} // namespace

TfOptStationDivers::TfOptStationDivers(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCOptionsStation>(contexte, proprietaire) {
    // The tabs are built first because ongletTaches and ongletGeneral assign the checkbox and
    // button pointers that the Lier and connect calls below dereference.
    auto* page = new QVBoxLayout(Contenu());
    pcStation = nomme(new QTabWidget(Contenu()), "pcStation");
    pcStation->addTab(ongletTaches(), QStringLiteral("Tâches planifiées"));
    pcStation->addTab(ongletGeneral(), QStringLiteral("Général"));
    page->addWidget(pcStation);
    // Each checkbox is tied to one TCOptionsStation member through the base page's Lier, passed as
    // a QAbstractButton.
    Lier(static_cast<QAbstractButton*>(chkAutoDisconnect), &TCOptionsStation::autoDeconnexion);
    Lier(static_cast<QAbstractButton*>(chkMRURegistreactif), &TCOptionsStation::mruCompatibilite);
    // The lambdas use this as their context object, so Qt drops the connections when the page is
    // destroyed.
    connect(BtFTToPDFTaskAdd, &QPushButton::clicked, this, [this] { BtFTToPDFTaskAddClick(); });
    connect(BtFTToPDFTaskDelete, &QPushButton::clicked, this,
            [this] { BtFTToPDFTaskDeleteClick(); });
}

QWidget* TfOptStationDivers::ongletTaches() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    auto* groupe = new QGroupBox(QStringLiteral("Formulaires techniques"), onglet);
    // The grid has four columns: label, field, unit, and a last column that takes all spare width
    // (setColumnStretch below), so the fields keep their capped widths.
    auto* g = new QGridLayout(groupe);
    auto* intro = new QLabel(QStringLiteral("Cette tâche quotidienne permet la prise d'empreinte "
                                            "PDF automatique des formulaires techniques :"),
                             groupe);
    intro->setWordWrap(true);
    g->addWidget(intro, 0, 0, 1, 4);
    // Defaults are 7 days and 04:00. The fields take free text, and their values are checked only
    // when the task is added.
    TxtJours = champ(groupe, "TxtJours", QStringLiteral("7"), 60);
    g->addWidget(new QLabel(QStringLiteral("- dont la date de fin est dépassée depuis :"), groupe),
                 1, 0);
    g->addWidget(TxtJours, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("jours"), groupe), 1, 2);
    TxtHeures = champ(groupe, "TxtHeures", QStringLiteral("04"), 40);
    TxtMinutes = champ(groupe, "TxtMinutes", QStringLiteral("00"), 40);
    g->addWidget(new QLabel(QStringLiteral("- programmer cette tâche tous les jours à :"), groupe),
                 2, 0);
    auto* heure = new QHBoxLayout;
    heure->addWidget(TxtHeures);
    heure->addWidget(new QLabel(QStringLiteral(":"), groupe));
    heure->addWidget(TxtMinutes);
    heure->addStretch(1);
    // The time row spans columns 1 to 3, so the hours, colon and minutes sit on one line.
    g->addLayout(heure, 2, 1, 1, 3);

    auto* compte = new QGroupBox(
        QStringLiteral("Démarrer la tâche sous le profil utilisateur de l'ordinateur"), groupe);
    auto* gc = new QGridLayout(compte);
    TxtLogin = champ(compte, "TxtLogin", QString());
    TxtPwd = champ(compte, "TxtPwd", QString());
    // This field masks what is typed. Neither field has a width cap, since largeur is 0.
    TxtPwd->setEchoMode(QLineEdit::Password);
    gc->addWidget(new QLabel(QStringLiteral("Login :"), compte), 0, 0);
    gc->addWidget(TxtLogin, 0, 1);
    gc->addWidget(new QLabel(QStringLiteral("Mot de passe :"), compte), 1, 0);
    gc->addWidget(TxtPwd, 1, 1);
    g->addWidget(compte, 3, 0, 1, 4);

    BtFTToPDFTaskAdd =
        nomme(new QPushButton(QStringLiteral("Programmer la tâche planifiée"), groupe),
              "BtFTToPDFTaskAdd");
    BtFTToPDFTaskDelete =
        nomme(new QPushButton(QStringLiteral("Supprimer la tâche planifiée"), groupe),
              "BtFTToPDFTaskDelete");
    // Stays hidden until FormShow finds the task, so at first the page offers only the add button.
    BtFTToPDFTaskDelete->setVisible(false);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(BtFTToPDFTaskDelete);
    boutons->addWidget(BtFTToPDFTaskAdd);
    g->addLayout(boutons, 4, 0, 1, 4);
    g->setColumnStretch(3, 1);
    v->addWidget(groupe);
    v->addStretch(1);
    return onglet;
}

QWidget* TfOptStationDivers::ongletGeneral() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    chkAutoDisconnect =
        nomme(new QCheckBox(QStringLiteral("Auto-déconnecter l'utilisateur au lancement de "
                                           "l'économiseur d'écran"),
                            onglet),
              "chkAutoDisconnect");
    chkMRURegistreactif = nomme(
        new QCheckBox(QStringLiteral("Maintenir la liste des derniers dossiers ouverts en mode "
                                     "compatibilité Taravel 4"),
                      onglet),
        "chkMRURegistreactif");
    v->addWidget(chkAutoDisconnect);
    v->addWidget(chkMRURegistreactif);
    v->addStretch(1);
    return onglet;
}

std::unique_ptr<TCOptionsStation> TfOptStationDivers::CreerDonnees() {
    // The station options are built on the context's locale option.
    return std::make_unique<TCOptionsStation>(Contexte().LocaleOption());
}

void TfOptStationDivers::FormShow() {
    // The base FormShow runs first. The delete button is then hidden before the scheduler is
    // asked, so it stays hidden if the query throws.
    TfOptPage<TCOptionsStation>::FormShow();
    BtFTToPDFTaskDelete->setVisible(false);
    try {
        TCTachesPlanifiees taches(Plateforme::planificateur());
        // Shown only when the scheduler reports a task under TachePdf::NomTache.
        BtFTToPDFTaskDelete->setVisible(taches.Existe(TachePdf::NomTache));
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptStationDivers.FormShow"));
    }
}

void TfOptStationDivers::BtFTToPDFTaskAddClick() {
    try {
        // The request carries the raw texts of the day and time fields, plus the application
        // folder, the computer name, the current user's code and a phrase from the secret
        // settings.
        TachePdf::TDemande d;
        d.jours = TxtJours->text();
        d.heures = TxtHeures->text();
        d.minutes = TxtMinutes->text();
        d.dossierApplication = Plateforme::shell().dossierApplication();
        d.ordinateur = Plateforme::shell().nomOrdinateur();
        d.codeUtilisateur = Contexte().CodeUtilisateurCourant();
        d.phrase = ReglagesSecrets::PhraseTache(Contexte().LocaleOption());
        // Everything is checked before the table is touched.
        const TachePdf::TTache tache = TachePdf::Preparer(d);
        // Remplacer receives the task name and the prepared task. It runs only if Preparer did not
        // throw.
        TCTachesPlanifiees(Plateforme::planificateur()).Remplacer(TachePdf::NomTache, tache);
    } catch (const EErreur& e) {
        // On any EErreur the handler returns at once, leaving the delete button, the fields and
        // the confirmation as they were.
        ErreurApp(this, e.message(), QStringLiteral("TfOptStationDivers.BtFTToPDFTaskAddClick"));
        return;
    }
    // Reached only after the scheduler accepted the task: the delete button appears and the login
    // and password fields are emptied.
    BtFTToPDFTaskDelete->setVisible(true);
    TxtLogin->clear();
    TxtPwd->clear();
    MessageApp(this, QStringLiteral("La tâche a été planifée."), TitreApp, MsgFlag::Ok);
}

void TfOptStationDivers::BtFTToPDFTaskDeleteClick() {
    // Nothing happens unless the answer is Oui. MsgFlag::Defaut2 makes the second button the
    // default.
    if (MessageApp(this, QStringLiteral("Confirmez-vous la suppression de la tâche planifiée ?"),
                   TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question) != MsgResultat::Oui)
        return;
    try {
        TCTachesPlanifiees(Plateforme::planificateur()).Supprimer(TachePdf::NomTache);
        // Hidden only after Supprimer returns. If Supprimer throws, the button stays and the error
        // is shown.
        BtFTToPDFTaskDelete->setVisible(false);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptStationDivers.BtFTToPDFTaskDeleteClick"));
    }
}
