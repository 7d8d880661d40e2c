/*
 * Builds the three-tab page of practice-wide preferences and binds each control to a field of
 * TCPreferencesGenerales, built from the global option held by the context. The constructor builds
 * the tabs first, then lier() binds the controls, and only then are the buttons' signals
 * connected, so every member widget exists before it is bound or connected. Afficher and
 * Recueillir handle only what the bindings do not: the enabled state of the extraction note and
 * the hidden CCAM version list. Two buttons act outside the bound data: one erases the QCM
 * incidence setting in the database and ends the program, the other checks a code typed by the
 * user before clearing the journal.
 */
#include "settings/OptPreferenceGenerale.h"

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "platform/Plateforme.h"
#include "settings/CCodeJournal.h"
#include "settings/COptionEx.h"
#include "settings/CReglagesSecrets.h"
#include "settings/OptCaseLongue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Gives the widget an object name equal to its member name and returns it, so creating, naming and
// assigning fit in one expression. The name is converted as Latin-1, which covers the plain ASCII
// names passed in this file.
template <class W> W* nomme(W* w, const char* nom) {
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

// Creates a checkbox owned by parent and named as above; the caller still has to add it to a
// layout.
QCheckBox* case_(QWidget* parent, const char* nom, const QString& texte) {
    auto* c = nomme(new QCheckBox(texte, parent), nom);
    return c;
}

// Builds a word-wrapping label for explanations, so long sentences follow the page's width instead
// of widening it.
QLabel* note(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    return l;
}
} // namespace

TfOptPreferenceGenerale::TfOptPreferenceGenerale(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCPreferencesGenerales>(contexte, proprietaire) {
    SetGereF1(true);
    // The tabs go into the content area that TfOptPage supplies, not onto the page widget itself.
    auto* page = new QVBoxLayout(Contenu());
    pcPreferences = nomme(new QTabWidget(Contenu()), "pcPreferences");
    pcPreferences->addTab(ongletGeneral(), QStringLiteral("Général"));
    pcPreferences->addTab(ongletVerrouillage(), QStringLiteral("Verrouillage"));
    pcPreferences->addTab(ongletJournal(), QStringLiteral("Journal"));
    page->addWidget(pcPreferences);
    lier();
    connect(bRaz, &QPushButton::clicked, this, [this] { bRazClick(); });
    connect(bNettoyerJournal, &QPushButton::clicked, this, [this] { bNettoyerJournalClick(); });
    // clicked is emitted only by a user action, not by setChecked, so this lambda follows the
    // user's clicks. Afficher covers the value loaded from the data.
    connect(chkExtract, &QCheckBox::clicked, this,
            [this](bool coche) { memoExtraction->setEnabled(coche); });
}

QWidget* TfOptPreferenceGenerale::ongletGeneral() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    auto* qcm = new QGroupBox(QStringLiteral("Incidence des QCM : utiliser"), onglet);
    auto* hq = new QHBoxLayout(qcm);
    cbIncidenceQCM = nomme(new QComboBox(qcm), "cbIncidenceQCM");
    // Each item carries its stored value as data: -1 for the modality's index and 0 for its code.
    // cbModeProfession below uses 0 for the list and -1 for free text.
    cbIncidenceQCM->addItem(
        QStringLiteral("l'index de la modalité à sélectionner (compatibilité V4)"), -1);
    cbIncidenceQCM->addItem(QStringLiteral("le code de la modalité à sélectionner"), 0);
    bRaz = nomme(new QPushButton(QStringLiteral("Raz"), qcm), "bRaz");
    hq->addWidget(cbIncidenceQCM, 1);
    hq->addWidget(bRaz);
    v->addWidget(qcm);

    auto* prof = new QGroupBox(QStringLiteral("Profession des patients"), onglet);
    auto* hp = new QHBoxLayout(prof);
    cbModeProfession = nomme(new QComboBox(prof), "cbModeProfession");
    cbModeProfession->addItem(QStringLiteral("gérer comme liste déroulante"), 0);
    cbModeProfession->addItem(QStringLiteral("gérer comme texte libre (avec aide à la saisie)"),
                              -1);
    hp->addWidget(cbModeProfession, 1);
    v->addWidget(prof);

    chkSexe = case_(onglet, "chkSexe", QStringLiteral("Faire apparaitre le champ \"sexe\""));
    chkChampIsp = case_(onglet, "chkChampIsp", QStringLiteral("Faire apparaitre le champ \"isp\""));
    for (QCheckBox* c : {chkSexe, chkChampIsp})
        v->addWidget(c);
    chkAutoEstHospi = CaseLongue(onglet, v, "chkAutoEstHospi",
                                 QStringLiteral("Activer la gestion automatique des champs <est "
                                                "hospitalié>/<date de sortie prévue>"));
    chkAutoResponsable = CaseLongue(
        onglet, v, "chkAutoResponsable",
        QStringLiteral("A l'ouverture d'un dossier patient, le médecin responsable prend "
                       "automatiquement la valeur du \"Suivi par\" de la signalétique (valable "
                       "uniquement pour les utilisateurs non-médecins)"));

    auto* consult =
        new QGroupBox(QStringLiteral("Reprise d'une consultation : même consultation si"), onglet);
    auto* hc = new QHBoxLayout(consult);
    // Both radio buttons have the same group box as parent, so Qt makes them exclusive: checking
    // one unchecks the other. Each one is bound to its own bool field in lier().
    OptConsultSameDaySameUser =
        nomme(new QRadioButton(QStringLiteral("même date et même utilisateur"), consult),
              "OptConsultSameDaySameUser");
    OptConsultSameDay =
        nomme(new QRadioButton(QStringLiteral("même date"), consult), "OptConsultSameDay");
    hc->addWidget(OptConsultSameDaySameUser);
    hc->addWidget(OptConsultSameDay);
    hc->addStretch(1);
    v->addWidget(consult);

    auto* hg = new QHBoxLayout;
    hg->addWidget(new QLabel(
        QStringLiteral("Taille maximum en Ko d'un document de GED ( 0 = pas de limite) : "),
        onglet));
    zGedMax = nomme(new QSpinBox(onglet), "zGedMax");
    // The label defines 0 as no limit. The upper bound stays under the largest int a QSpinBox
    // holds, and each arrow step changes the value by 25 Ko.
    zGedMax->setRange(0, 2000000000);
    zGedMax->setSingleStep(25);
    hg->addWidget(zGedMax);
    hg->addStretch(1);
    v->addLayout(hg);

    auto* ft = new QGroupBox(QStringLiteral("Formulaires techniques"), onglet);
    auto* vf = new QVBoxLayout(ft);
    chkAutoCloture = CaseLongue(ft, vf, "chkAutoCloture",
                                QStringLiteral("Activer la clôture  automatique de tous les "
                                               "formulaires dont la date de fin est passée"));
    // This flat button acts as the second line of the checkbox's text. Its click is forwarded to
    // QCheckBox::click, which toggles the box and emits clicked just as a direct click would. The
    // 22-pixel left padding lines its text up under the checkbox label.
    auto* lieu = new QPushButton(QStringLiteral("lors de l'entrée dans un dossier"), ft);
    lieu->setObjectName(QStringLiteral("lblAutoCloture"));
    lieu->setFlat(true);
    lieu->setStyleSheet(QStringLiteral("text-align: left; padding-left: 22px;"));
    connect(lieu, &QPushButton::clicked, chkAutoCloture, &QCheckBox::click);
    vf->addWidget(lieu);
    chkAutoCloseFTSemi = CaseLongue(ft, vf, "chkAutoCloseFTSemi",
                                    QStringLiteral("Supprimer le caractère semi-permanent des "
                                                   "formulaires techniques verrouillés"));
    v->addWidget(ft);

    auto* ccam = new QGroupBox(QStringLiteral("Version de CCAM"), onglet);
    auto* hcc = new QHBoxLayout(ccam);
    cbVersionCcam = nomme(new QComboBox(ccam), "cbVersionCcam");
    cbVersionCcam->addItems({QStringLiteral("version 0 bis (défaut )"), QStringLiteral("version 1"),
                             QStringLiteral("version 1")});
    // The list is hidden and is not bound. It starts on its last item, whose text is "version 1",
    // so unless the index changes, Recueillir stores true.
    cbVersionCcam->setCurrentIndex(2);
    hcc->addWidget(cbVersionCcam);
    ccam->setVisible(false);
    v->addWidget(ccam);
    v->addStretch(1);
    return onglet;
}

QWidget* TfOptPreferenceGenerale::ongletVerrouillage() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    v->addWidget(note(onglet, QStringLiteral("Si vous avez exporté votre paramétrage pour "
                                             "modifications, il est préférable de verrouiller ces "
                                             "éléments.\r\nVous décocherez ces cases lorsque vous "
                                             "ré-importerez le paramétrage modifié.")));
    auto* interdire = new QGroupBox(QStringLiteral("Interdire la création"), onglet);
    auto* vi = new QVBoxLayout(interdire);
    chkModalite = case_(interdire, "chkModalite", QStringLiteral("de nouvelles modalités"));
    chkGlossaire =
        case_(interdire, "chkGlossaire", QStringLiteral("de nouveaux éléments de glossaire"));
    chkProfession = case_(interdire, "chkProfession",
                          QStringLiteral("de nouveau éléments dans la table des professions"));
    for (QCheckBox* c : {chkModalite, chkGlossaire, chkProfession})
        vi->addWidget(c);
    v->addWidget(interdire);
    chkHPrim = case_(onglet, "chkHPrim", QStringLiteral("Verrouiller le paramétrage hPrim"));
    v->addWidget(chkHPrim);
    chkExtract = case_(onglet, "chkExtract", QStringLiteral("Le paramétrage est extrait"));
    // The note takes all the height left under the checkbox (stretch 1). Its enabled state follows
    // chkExtract, through Afficher and through the click connection in the constructor.
    memoExtraction = nomme(new QPlainTextEdit(onglet), "memoExtraction");
    v->addWidget(chkExtract);
    v->addWidget(memoExtraction, 1);
    return onglet;
}

QWidget* TfOptPreferenceGenerale::ongletJournal() {
    auto* onglet = new QWidget;
    auto* v = new QVBoxLayout(onglet);
    chkJrnInterview =
        case_(onglet, "chkJrnInterview",
              QStringLiteral("Journaliser les anomalies à la validations des interviews"));
    chkJrnInterviewFull =
        case_(onglet, "chkJrnInterviewFull",
              QStringLiteral("Journalisation complète de l'activité sur les interviews"));
    v->addWidget(chkJrnInterview);
    v->addWidget(chkJrnInterviewFull);
    auto* nettoyage = new QGroupBox(QStringLiteral("Nettoyage du journal"), onglet);
    auto* vn = new QVBoxLayout(nettoyage);
    vn->addWidget(note(nettoyage, QStringLiteral("Le netooyage du journal demande un accès un "
                                                 "l'assistance téléphonique  pour obtenir un code "
                                                 "d'authorisation.")));
    auto* h = new QHBoxLayout;
    bNettoyerJournal =
        nomme(new QPushButton(QStringLiteral("Nettoyer Journal"), nettoyage), "bNettoyerJournal");
    // Holds the code obtained from support. bNettoyerJournalClick reads it trimmed and empties it
    // once the check has run.
    zJrnPassword = nomme(new QLineEdit(nettoyage), "zJrnPassword");
    h->addWidget(bNettoyerJournal);
    h->addWidget(zJrnPassword, 1);
    vn->addLayout(h);
    v->addWidget(nettoyage);
    v->addStretch(1);
    return onglet;
}

// Binds each control to its field through the Lier overloads of TfOptPage. The bouton lambda fixes
// the argument types, so checkboxes and radio buttons both reach the overload that takes a
// QAbstractButton and a bool member. Combos, the spin box and the plain text editor go to their
// own overloads.
void TfOptPreferenceGenerale::lier() {
    using D = TCPreferencesGenerales;
    const auto bouton = [this](QAbstractButton* b, bool D::*champ) { Lier(b, champ); };
    Lier(cbIncidenceQCM, &D::incidenceQcm);
    Lier(cbModeProfession, &D::modeProfession);
    bouton(chkSexe, &D::gestionSexe);
    bouton(chkChampIsp, &D::gestionIsp);
    bouton(chkAutoEstHospi, &D::gestionEstHospi);
    bouton(chkAutoResponsable, &D::autoResponsable);
    bouton(OptConsultSameDaySameUser, &D::consultMemeUtilisateur);
    bouton(OptConsultSameDay, &D::consultMemeDate);
    Lier(zGedMax, &D::gedMaxi);
    bouton(chkAutoCloture, &D::autoCloture);
    bouton(chkAutoCloseFTSemi, &D::semiPermanentSupprime);
    bouton(chkModalite, &D::verrouModalite);
    bouton(chkGlossaire, &D::verrouGlossaire);
    bouton(chkProfession, &D::verrouProfession);
    bouton(chkHPrim, &D::verrouHprim);
    bouton(chkExtract, &D::parametrageExtrait);
    Lier(memoExtraction, &D::commentaireExtraction);
    bouton(chkJrnInterview, &D::journalAnomalies);
    bouton(chkJrnInterviewFull, &D::journalComplet);
}

std::unique_ptr<TCPreferencesGenerales> TfOptPreferenceGenerale::CreerDonnees() {
    return std::make_unique<TCPreferencesGenerales>(Contexte().GlobaleOption());
}

// Runs after the data is shown. The note's enabled state is not bound, so it is set here from the
// value loaded into chkExtract.
void TfOptPreferenceGenerale::Afficher() {
    memoExtraction->setEnabled(chkExtract->isChecked());
}

void TfOptPreferenceGenerale::Recueillir() {
    // Only the CCAM version is read by hand, because its list has no binding. Comparing the text
    // means that item 1 and item 2 both give true and item 0 gives false.
    Donnees().versionCcam1 = cbVersionCcam->currentText() == QStringLiteral("version 1");
}

// One click deletes the setting of the practice and of every user, and ends the program: it is
// asked first, and the page's changes not applied yet are offered for saving before the end.
void TfOptPreferenceGenerale::bRazClick() {
    const QString question = QStringLiteral(
        "La remise à zéro efface le réglage « Incidence des QCM » du cabinet et de chaque "
        "utilisateur, puis ferme TavAdmin.\r\nRemettre à zéro ?");
    // Asks a yes/no question with the second button as the default. Any answer other than Oui
    // returns before anything is saved or erased.
    const int flags = MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question;
    if (MessageApp(this, question, TitreApp, flags) != MsgResultat::Oui)
        return;
    // Runs before the erasure, so pending changes on the page can still be saved while the program
    // is running normally.
    ConfirmerModifications();
    // A failed erasure is only reported; the program still ends below, as it does after a success.
    try {
        TCPreferencesGenerales::SupprimerIncidenceQcm(Contexte().Connexion());
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors de la remise à zéro\r\nDétails : ") + e.message(),
                  QStringLiteral("TfOptPreferenceGenerale.bRazClick"));
    }
    // The setting is read once per run by the programs: this one ends so it is read again.
    Application::demanderArret();
}

void TfOptPreferenceGenerale::bNettoyerJournalClick() {
    // Leading and trailing spaces are dropped, so a code pasted with surrounding blanks is read as
    // it was typed.
    const QString code = zJrnPassword->text().trimmed();
    if (code.isEmpty()) {
        MessageApp(this,
                   QStringLiteral("Vous devez demander un mot de passe au service support et "
                                  "l'entrer dans le champ à droite"),
                   TitreApp, MsgFlag::Ok | MsgFlag::Information);
        return;
    }
    // The code must be longer than its control part. A code of exactly CodeJournal::TailleControle
    // characters, or fewer, is refused before any parsing, and the field keeps its text so it can
    // be corrected.
    if (code.size() <= CodeJournal::TailleControle) {
        MessageApp(this, QStringLiteral("Mot de passe invalide"), TitreApp, MsgFlag::Ok);
        return;
    }
    verifierCodeJournal(code);
    // The field is emptied whatever verifierCodeJournal concludes, so a code that was used or
    // refused does not stay on screen. Only the two early returns above leave it in place.
    zJrnPassword->clear();
}

void TfOptPreferenceGenerale::verifierCodeJournal(const QString& code) {
    // Analyser splits the typed code. A type of 0 means the code was not recognised; any other
    // type is used below both to compute the expected control part and as the argument passed to
    // Nettoyer.
    const CodeJournal::TCodeSaisi saisi = CodeJournal::Analyser(code);
    if (saisi.type == 0) {
        MessageApp(this, QStringLiteral("Mot de passe invalide"), TitreApp, MsgFlag::Ok);
        return;
    }
    QString attendu;
    try {
        // The expected control part is computed from today's date given by the platform clock, the
        // code's type, and a secret read from the local option.
        attendu =
            CodeJournal::PartieControle(Plateforme::horloge().maintenant().date(), saisi.type,
                                        ReglagesSecrets::SecretJournal(Contexte().LocaleOption()));
    } catch (const EErreur&) {
        // Any error during the computation leaves attendu empty. The next test then reports it
        // with the same message as an empty result.
        attendu.clear();
    }
    if (attendu.isEmpty()) {
        MessageApp(this, QStringLiteral("Impossible de calculer le code de nettoyage. Raison 2"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    if (!CodeJournal::ControleValide(saisi.controle, attendu)) {
        MessageApp(this, QStringLiteral("Le mot de passe spécifié n'est pas valide."), TitreApp,
                   MsgFlag::Ok | MsgFlag::Information);
        return;
    }
    // Success is announced only when Nettoyer returns true; a false result shows no message here.
    if (CodeJournal::Nettoyer(Contexte().Connexion(), saisi.type))
        MessageApp(this, QStringLiteral("Le journal a été nettoyé."), TitreApp,
                   MsgFlag::Ok | MsgFlag::Information);
}
