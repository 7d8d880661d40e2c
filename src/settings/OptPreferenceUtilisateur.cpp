/*
 * Builds the three-tab page of one user's preferences (interviews and PMSI, letters, and sending a
 * record by e-mail) and binds each control to a field of TCPreferencesUtilisateur. The data is
 * built for the context's current user, together with a scrambling key read from the local option,
 * which the data receives for the mail password. The SMTP panel is shown or hidden according to
 * the chosen sending method, both when the list changes and each time the data is displayed. After
 * saving, the port field is refreshed from the data, and a right-aligned label shows the program's
 * version under the tabs.
 */
#include "settings/OptPreferenceUtilisateur.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "settings/COptionEx.h"
#include "settings/CReglagesSecrets.h"
#include "settings/OptCaseLongue.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name to the member's name and returns the widget, so creating and naming fit in
// one expression.
template <class W> W* nomme(W* w, const char* nom) {
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

QCheckBox* case_(QWidget* parent, const char* nom, const QString& texte) {
    return nomme(new QCheckBox(texte, parent), nom);
}

// Each item's data is its position in the list. For cbMailTLS, "sans" is 0 and "obligatoire" is 3,
// so the stored values follow the order of the strings passed.
QComboBox* liste(QWidget* parent, const char* nom, const QStringList& elements) {
    auto* c = nomme(new QComboBox(parent), nom);
    for (int i = 0; i < elements.size(); ++i)
        c->addItem(elements[i], i);
    return c;
}

// Builds a word-wrapping label, so long notes follow the width of the group box.
QLabel* note(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    return l;
}

// Servers of the common mail providers, offered by the editable list.
const QStringList kServeursSmtp = {
    QStringLiteral("smtp.orange.fr"),     QStringLiteral("smtp.free.fr"),
    QStringLiteral("smtp.sfr.fr"),        QStringLiteral("smtp.bbox.fr"),
    QStringLiteral("smtp.laposte.net"),   QStringLiteral("smtp.gmail.com"),
    QStringLiteral("smtp.office365.com"), QStringLiteral("smtp.mail.yahoo.com")};
} // namespace

TfOptPreferenceUtilisateur::TfOptPreferenceUtilisateur(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCPreferencesUtilisateur>(contexte, proprietaire) {
    auto* page = new QVBoxLayout(Contenu());
    pcPreferences = nomme(new QTabWidget(Contenu()), "pcPreferences");
    pcPreferences->addTab(ongletGeneral(), QStringLiteral("Général"));
    pcPreferences->addTab(ongletCourriers(), QStringLiteral("Courriers"));
    pcPreferences->addTab(ongletEnvoi(), QStringLiteral("Envoi Dossier"));
    page->addWidget(pcPreferences, 1);
    // VersionFichier(true) supplies the text after "version ". The label sits under the tabs,
    // which take all the spare height (stretch 1).
    lblVersion = nomme(new QLabel(QStringLiteral("version ") + VersionFichier(true), Contenu()),
                       "lblVersion");
    page->addWidget(lblVersion, 0, Qt::AlignRight);
    lier();
    // Shows or hides the SMTP panel as soon as the method changes. Afficher does the same after
    // loading, because no signal is emitted when the loaded index equals the current one.
    connect(cbMailMethode, &QComboBox::currentIndexChanged, this, [this] { majPanneauServeur(); });
    // Showing the password is not a change of the page.
    connect(chkMailEnClair, &QCheckBox::toggled, this, [this](bool clair) {
        // Only the echo mode changes; the text and its binding stay as they are.
        zMailPwd->setEchoMode(clair ? QLineEdit::Normal : QLineEdit::Password);
    });
}

QWidget* TfOptPreferenceUtilisateur::ongletGeneral() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    auto* itw = new QGroupBox(QStringLiteral("Interviews"), onglet);
    auto* vi = new QVBoxLayout(itw);
    chkItwObligatoireFin = CaseLongue(itw, vi, "chkItwObligatoireFin",
                                      QStringLiteral("ne m'obliger à saisir les réponses "
                                                     "obligatoires que lors de la validation de "
                                                     "l'interview"));
    chkItwAlarmCancel = case_(itw, "chkItwAlarmCancel",
                              QStringLiteral("A la fermeture du dossier, me prévenir si des "
                                             "interviews sont ouvertes"));
    chkOrdTextOnly = case_(itw, "chkOrdTextOnly",
                           QStringLiteral("A l'impression, faire prévaloir le style de caractères "
                                          "du modèle"));
    chkItwAlarmSvg = case_(itw, "chkItwAlarmSvg",
                           QStringLiteral("Activer l'alarme en cas de double sauvegarde"));
    // The checkbox is hidden but still bound in lier(), so its value is loaded and saved
    // unchanged.
    chkItwAlarmSvg->setVisible(false);
    for (QCheckBox* c : {chkItwAlarmCancel, chkOrdTextOnly, chkItwAlarmSvg})
        vi->addWidget(c);
    v->addWidget(itw);

    auto* pmsi = new QGroupBox(QStringLiteral("Pmsi"), onglet);
    auto* vp = new QVBoxLayout(pmsi);
    chkPmsiAlarmCancel = case_(pmsi, "chkPmsiAlarmCancel",
                               QStringLiteral("A la fermeture du dossier, me prévenir si des "
                                              "résumés Pmsi sont ouverts"));
    vp->addWidget(chkPmsiAlarmCancel);
    auto* hp = new QHBoxLayout;
    hp->addWidget(new QLabel(QStringLiteral("CCAM : Activité à utiliser par défaut : "), pmsi));
    cbPmsiActivite = nomme(new QComboBox(pmsi), "cbPmsiActivite");
    // Each item's data matches the number at the start of its label, 1 or 4.
    cbPmsiActivite->addItem(QStringLiteral("1 - activité chir/med"), 1);
    cbPmsiActivite->addItem(QStringLiteral("4 - anesthésie"), 4);
    hp->addWidget(cbPmsiActivite);
    hp->addStretch(1);
    vp->addLayout(hp);
    v->addWidget(pmsi);

    ChkMesPatients = case_(onglet, "ChkMesPatients",
                           QStringLiteral("Mettre en évidence mes patients ( et griser les "
                                          "patients des autres médecins)"));
    v->addWidget(ChkMesPatients);

    auto* ft = new QGroupBox(QStringLiteral("Formulaires techniques"), onglet);
    auto* vf = new QVBoxLayout(ft);
    ChkFTVisuPDF = case_(ft, "ChkFTVisuPDF",
                         QStringLiteral("Ouvrir l'empreinte PDF des formulaires techniques "
                                        "verrouillés"));
    ChkFTFermerPDF = case_(ft, "ChkFTFermerPDF",
                           QStringLiteral("ne traiter que les formulaires techniques verrouillés"));
    ChkFTPrintAutoPDF = case_(ft, "ChkFTPrintAutoPDF",
                              QStringLiteral("produire automatiquement une empreinte PDF si elle "
                                             "n'existe pas."));
    vf->addWidget(ChkFTVisuPDF);
    for (QCheckBox* c : {ChkFTFermerPDF, ChkFTPrintAutoPDF}) {
        // The two sub-options are indented 20 pixels so that they read as depending on
        // ChkFTVisuPDF. Nothing here disables them when that box is unchecked.
        c->setContentsMargins(20, 0, 0, 0);
        vf->addWidget(c);
    }
    v->addWidget(ft);
    v->addStretch(1);
    return onglet;
}

QWidget* TfOptPreferenceUtilisateur::ongletCourriers() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    chkShowSendTo = CaseLongue(
        onglet, v, "chkShowSendTo",
        QStringLiteral("A l'ouverture d'un courrier dans le traitement de texte, ouvrir en même "
                       "temps l'assistant d'envoi de courrier (mail/impression)"));
    chkCourrierComportementBouton = CaseLongue(
        onglet, v, "chkCourrierComportementBouton",
        QStringLiteral("Autoriser un comportement différent des boutons [Imprimer], [Editer] et "
                       "[Envoyer] en fonction du modèle."));
    v->addStretch(1);
    return onglet;
}

QWidget* TfOptPreferenceUtilisateur::panneauServeur(QWidget* parent) {
    // Stores the panel in pnlServeur, which majPanneauServeur shows or hides. It is built from
    // ongletEnvoi during the constructor, before lier() and the connections use its widgets.
    pnlServeur = nomme(new QWidget(parent), "pnlServeur");
    auto* f = new QFormLayout(pnlServeur);
    f->setContentsMargins(0, 0, 0, 0);
    cbMailSmtp = nomme(new QComboBox(pnlServeur), "cbMailSmtp");
    cbMailSmtp->setEditable(true);
    cbMailSmtp->addItems(kServeursSmtp);
    // The combo is editable so any server can be typed. NoInsert keeps a typed name out of the
    // list, and the value saved is the text of the line edit bound in lier().
    cbMailSmtp->setInsertPolicy(QComboBox::NoInsert);
    // The port is kept in a plain text field rather than a spin box. Enregistre writes the stored
    // text back into it after saving.
    zMailPort = nomme(new QLineEdit(pnlServeur), "zMailPort");
    zMailPort->setMaximumWidth(80);
    cbMailAuth =
        liste(pnlServeur, "cbMailAuth",
              {QStringLiteral("Defaut"), QStringLiteral("Aucune"), QStringLiteral("SASL")});
    cbMailTLS = liste(pnlServeur, "cbMailTLS",
                      {QStringLiteral("sans"), QStringLiteral("implicite"),
                       QStringLiteral("explicite"), QStringLiteral("obligatoire")});
    zMailId = nomme(new QLineEdit(pnlServeur), "zMailId");
    zMailPwd = nomme(new QLineEdit(pnlServeur), "zMailPwd");
    // The password is hidden by default; chkMailEnClair switches the echo mode.
    zMailPwd->setEchoMode(QLineEdit::Password);
    chkMailEnClair =
        case_(pnlServeur, "chkMailEnClair", QStringLiteral("afficher le mot de passe en clair"));
    f->addRow(QStringLiteral("Serveur SMTP : "), cbMailSmtp);
    f->addRow(QStringLiteral("Port : "), zMailPort);
    f->addRow(QStringLiteral("Authentification : "), cbMailAuth);
    f->addRow(QStringLiteral("TLS : "), cbMailTLS);
    f->addRow(QStringLiteral("Identifiant : "), zMailId);
    f->addRow(QStringLiteral("Mot de passe :"), zMailPwd);
    // An empty label keeps the checkbox in the fields' column.
    f->addRow(QString(), chkMailEnClair);
    return pnlServeur;
}

QWidget* TfOptPreferenceUtilisateur::ongletEnvoi() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    auto* envoi = new QGroupBox(QStringLiteral(" Paramètres d'envoi "), onglet);
    auto* f = new QFormLayout(envoi);
    // Item 1 is the MAPI method, for which majPanneauServeur hides the server panel; item 0 keeps
    // the panel visible.
    cbMailMethode = liste(envoi, "cbMailMethode",
                          {QStringLiteral("Client courriel  intégré à Salvío"),
                           QStringLiteral("Utilisation de MAPI avec votre logiciel de Courriel")});
    zMailEmetteur = nomme(new QLineEdit(envoi), "zMailEmetteur");
    f->addRow(QStringLiteral("Méthode : "), cbMailMethode);
    f->addRow(QStringLiteral("votre e-mail : "), zMailEmetteur);
    // Added as a full-width row, so the panel's own form spans the whole group box.
    f->addRow(panneauServeur(envoi));
    v->addWidget(envoi);

    auto* contenu = new QGroupBox(QStringLiteral(" Contenu du Courriel "), onglet);
    auto* fc = new QFormLayout(contenu);
    zTitreCourriel = nomme(new QLineEdit(contenu), "zTitreCourriel");
    zCorpsCourriel = nomme(new QPlainTextEdit(contenu), "zCorpsCourriel");
    fc->addRow(QStringLiteral("Titre : "), zTitreCourriel);
    fc->addRow(QStringLiteral("Corps du message : "), zCorpsCourriel);
    fc->addRow(note(contenu, QStringLiteral("Des codes courriers peuvent être insérés dans le "
                                            "titre et le corps du message.")));
    fc->addRow(note(contenu, QStringLiteral("(sauf codes du types {CX : Correspondant X} et "
                                            "autres codes liés à des contextes particuliers))")));
    // The content group takes the spare height, which gives the message body editor room to grow.
    v->addWidget(contenu, 1);
    return onglet;
}

// Binds each control through the Lier overloads of TfOptPage. The bouton lambda passes the
// checkboxes as QAbstractButton so that they reach the bool overload.
void TfOptPreferenceUtilisateur::lier() {
    using D = TCPreferencesUtilisateur;
    const auto bouton = [this](QAbstractButton* b, bool D::*champ) { Lier(b, champ); };
    bouton(chkItwObligatoireFin, &D::itwObligatoireFin);
    bouton(chkItwAlarmCancel, &D::itwAlarmeFermeture);
    bouton(chkOrdTextOnly, &D::ordTexteSeul);
    bouton(chkItwAlarmSvg, &D::itwAlarmeSauvegarde);
    bouton(chkPmsiAlarmCancel, &D::pmsiAlarmeFermeture);
    Lier(cbPmsiActivite, &D::pmsiActivite);
    bouton(ChkMesPatients, &D::mesPatients);
    bouton(ChkFTVisuPDF, &D::ftVisuPdf);
    bouton(ChkFTFermerPDF, &D::ftFermerPdf);
    bouton(ChkFTPrintAutoPDF, &D::ftImpressionAutoPdf);
    bouton(chkShowSendTo, &D::courrierAssistantEnvoi);
    bouton(chkCourrierComportementBouton, &D::courrierBoutonsParModele);
    Lier(cbMailMethode, &D::mailMethode);
    Lier(zMailEmetteur, &D::mailEmetteur);
    // The editable combo is bound through its line edit, so a typed server name is stored as text
    // rather than as a list index.
    Lier(cbMailSmtp->lineEdit(), &D::mailSmtp);
    Lier(zMailPort, &D::mailPort);
    Lier(cbMailAuth, &D::mailAuthentification);
    Lier(cbMailTLS, &D::mailTls);
    Lier(zMailId, &D::mailIdentifiant);
    Lier(zMailPwd, &D::mailMotDePasse);
    Lier(zTitreCourriel, &D::mailTitre);
    Lier(zCorpsCourriel, &D::mailCorps);
}

std::unique_ptr<TCPreferencesUtilisateur> TfOptPreferenceUtilisateur::CreerDonnees() {
    // The key stays empty if it cannot be read, and the data is then built with that empty key.
    QString cle;
    try {
        cle = ReglagesSecrets::CleBrouillage(Contexte().LocaleOption());
    } catch (const EErreur& e) {
        // Without the key the password cannot be read back; saving will refuse it.
        ErreurApp(this, e.message(), QStringLiteral("TfOptPreferenceUtilisateur.FormShow"));
    }
    // Dereferences the context's current user, so a current user must exist whenever the page
    // builds its data.
    return std::make_unique<TCPreferencesUtilisateur>(*Contexte().UtilisateurCourant(), cle);
}

void TfOptPreferenceUtilisateur::Afficher() {
    // Runs after the data is shown, and syncs the panel with the loaded method even when the index
    // did not change.
    majPanneauServeur();
}

void TfOptPreferenceUtilisateur::majPanneauServeur() {
    // The panel is visible for every index except 1, including -1 when the list has no current
    // item.
    pnlServeur->setVisible(cbMailMethode->currentIndex() != 1);
}

void TfOptPreferenceUtilisateur::Enregistre() {
    // After saving, the port field shows the text that the data now holds.
    zMailPort->setText(Donnees().mailPort);
}
