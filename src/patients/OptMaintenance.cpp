/*
 * Builds the "Maintenance" page and runs its actions: an unlock code reveals the key-generator
 * repair tab, and the general tab purges old history and exports, compares or imports the
 * practice's settings. Every settings action first asks for supervisor rights, then gets a path
 * from a replaceable chooser, where an empty path means cancel, and remembers the file's folder
 * for the next dialog. Import reads the file once, shows a preview that the dialog can recompute,
 * and writes only when the user accepts. Errors raised as EErreur become message boxes, except
 * EDejaSignalee, which has already been shown.
 */
#include "patients/OptMaintenance.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "patients/CLectureHistorique.h"
#include "patients/CMaintenance.h"
#include "patients/ParametresDlg.h"
#include "settings/CParametresCabinet.h"
#include "users/CMotDePasse.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kMotPasseSuperviseur =
    QStringLiteral("Il faut le mode de passe Superviseur pour accédé à cette fonction");
const QString kFiltreParametres = QStringLiteral("Paramètres TavAdmin (*.json)");
const QString kTitreExport = QStringLiteral("Exporter les paramètres");
const QString kTitreComparaison = QStringLiteral("Comparer avec un fichier de paramètres");
const QString kTitreImport = QStringLiteral("Importer des paramètres");

// The wait cursor while the settings are read or written.
class TSablier {
public:
    TSablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSablier() { QApplication::restoreOverrideCursor(); }
    TSablier(const TSablier&) = delete;
    TSablier& operator=(const TSablier&) = delete;
};

// Shows the error unless it is an EDejaSignalee, which has already been shown, so the user never
// sees the same failure twice.
void signalerErreur(QWidget* page, const EErreur& e) {
    if (!dynamic_cast<const EDejaSignalee*>(&e))
        MessageApp(page, e.message(), TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
}
} // namespace

// Builds both tabs by hand; the settings buttons are created by construireParametres, so their
// connections below must come after that call.
TfOptMaintenance::TfOptMaintenance(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptMaintenance"));
    setWindowTitle(QStringLiteral("Maintenance"));
    pcMaintenance = new QTabWidget(Contenu());
    pcMaintenance->setObjectName(QStringLiteral("pcMaintenance"));

    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* avertissement =
        new QLabel(QStringLiteral("La maintenance ne doit être utilisée qu'à la demande du service "
                                  "d'assistance."),
                   tsGeneral);
    avertissement->setWordWrap(true);
    eCode = new QLineEdit(tsGeneral);
    eCode->setObjectName(QStringLiteral("eCode"));
    eCode->setEchoMode(QLineEdit::Password);
    eCode->setMaximumWidth(120);
    auto* etiquette = new QLabel(QStringLiteral("Code déblocage : "), tsGeneral);
    etiquette->setBuddy(eCode);
    bNext01 = new QPushButton(QStringLiteral("Suivant >>"), tsGeneral);
    bNext01->setObjectName(QStringLiteral("bNext01"));
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(etiquette);
    ligne->addWidget(eCode);
    ligne->addWidget(bNext01);
    ligne->addStretch(1);
    gbHistorique = new QGroupBox(QStringLiteral("Historique des modifications"), tsGeneral);
    gbHistorique->setObjectName(QStringLiteral("gbHistorique"));
    seAnsHistorique = new QSpinBox(gbHistorique);
    seAnsHistorique->setObjectName(QStringLiteral("seAnsHistorique"));
    // The purge age runs from 1 to 50 years, starting at 5.
    seAnsHistorique->setRange(1, 50);
    seAnsHistorique->setValue(5);
    seAnsHistorique->setSuffix(QStringLiteral(" ans"));
    auto* ansEtiquette =
        new QLabel(QStringLiteral("Effacer l'historique de plus de "), gbHistorique);
    ansEtiquette->setBuddy(seAnsHistorique);
    bPurgerHistorique = new QPushButton(QStringLiteral("Effacer…"), gbHistorique);
    bPurgerHistorique->setObjectName(QStringLiteral("bPurgerHistorique"));
    auto* lh = new QHBoxLayout(gbHistorique);
    lh->addWidget(ansEtiquette);
    lh->addWidget(seAnsHistorique);
    lh->addWidget(bPurgerHistorique);
    lh->addStretch(1);

    auto* lg = new QVBoxLayout(tsGeneral);
    lg->addWidget(avertissement);
    lg->addSpacing(12);
    lg->addLayout(ligne);
    lg->addSpacing(12);
    lg->addWidget(gbHistorique);
    lg->addSpacing(12);
    // Creates bExporterParametres, bComparerParametres, bImporterParametres and
    // cbAvecUtilisateurs; the connects further down would get null senders if this call came after
    // them.
    lg->addWidget(construireParametres(tsGeneral));
    lg->addStretch(1);

    tsFirebird = new QWidget;
    tsFirebird->setObjectName(QStringLiteral("tsFirebird"));
    auto* libelle = new QLabel(QStringLiteral("Corriger les générateurs de clés primaires "
                                              "............................................."),
                               tsFirebird);
    bCorrectGenerator = new QPushButton(QStringLiteral("Go"), tsFirebird);
    bCorrectGenerator->setObjectName(QStringLiteral("bCorrectGenerator"));
    pbGenerateurs = new QProgressBar(tsFirebird);
    pbGenerateurs->setObjectName(QStringLiteral("pbGenerateurs"));
    pbGenerateurs->setValue(0);
    auto* lf1 = new QHBoxLayout;
    lf1->addWidget(libelle);
    lf1->addWidget(bCorrectGenerator);
    lf1->addStretch(1);
    auto* lf = new QVBoxLayout(tsFirebird);
    lf->addLayout(lf1);
    lf->addWidget(pbGenerateurs);
    lf->addStretch(1);

    pcMaintenance->addTab(tsGeneral, QStringLiteral("Général"));
    pcMaintenance->addTab(tsFirebird, QStringLiteral("Maintenance Firebird"));
    // The Firebird tab exists from the start but stays hidden; its visibility is the only record
    // of whether the page is unlocked, as Debloquee reads it.
    pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsFirebird), false);
    auto* l = new QVBoxLayout(Contenu());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcMaintenance);

    // Pressing Enter in the code field unlocks just as the button does.
    connect(bNext01, &QPushButton::clicked, this, &TfOptMaintenance::bNext01Click);
    connect(eCode, &QLineEdit::returnPressed, this, &TfOptMaintenance::bNext01Click);
    connect(bCorrectGenerator, &QPushButton::clicked, this,
            &TfOptMaintenance::bCorrectGeneratorClick);
    connect(bPurgerHistorique, &QPushButton::clicked, this,
            &TfOptMaintenance::bPurgerHistoriqueClick);
    connect(bExporterParametres, &QPushButton::clicked, this,
            &TfOptMaintenance::bExporterParametresClick);
    connect(bComparerParametres, &QPushButton::clicked, this,
            &TfOptMaintenance::bComparerParametresClick);
    connect(bImporterParametres, &QPushButton::clicked, this,
            &TfOptMaintenance::bImporterParametresClick);
    // Default choosers and runner: the handlers call these members, and an empty std::function is
    // treated as a cancelled choice, so they can be replaced without touching the handlers.
    choisirFichierExport = [this] { return choisirExportParDialogue(); };
    choisirFichierParametres = [this](const QString& titre) {
        return choisirParametresParDialogue(titre);
    };
    executerDialogue = [](QDialog& dialogue) { return dialogue.exec(); };
}

QGroupBox* TfOptMaintenance::construireParametres(QWidget* parent) {
    gbParametres = new QGroupBox(QStringLiteral("Paramètres du cabinet"), parent);
    gbParametres->setObjectName(QStringLiteral("gbParametres"));
    auto* explication = new QLabel(
        QStringLiteral("Les réglages du cabinet dans un fichier, pour les garder, les comparer "
                       "ou les reprendre dans un autre cabinet."),
        gbParametres);
    explication->setWordWrap(true);
    bExporterParametres = new QPushButton(QStringLiteral("Exporter les paramètres…"), gbParametres);
    bExporterParametres->setObjectName(QStringLiteral("bExporterParametres"));
    cbAvecUtilisateurs = new QCheckBox(
        QStringLiteral("Avec les utilisateurs (sans leurs mots de passe)"), gbParametres);
    cbAvecUtilisateurs->setObjectName(QStringLiteral("cbAvecUtilisateurs"));
    bComparerParametres =
        new QPushButton(QStringLiteral("Comparer avec un fichier…"), gbParametres);
    bComparerParametres->setObjectName(QStringLiteral("bComparerParametres"));
    bImporterParametres = new QPushButton(QStringLiteral("Importer des paramètres…"), gbParametres);
    bImporterParametres->setObjectName(QStringLiteral("bImporterParametres"));
    auto* l = new QGridLayout(gbParametres);
    l->addWidget(explication, 0, 0, 1, 3);
    l->addWidget(bExporterParametres, 1, 0);
    l->addWidget(cbAvecUtilisateurs, 1, 1);
    l->addWidget(bComparerParametres, 2, 0);
    l->addWidget(bImporterParametres, 3, 0);
    l->setColumnStretch(2, 1);
    return gbParametres;
}

void TfOptMaintenance::FormShow() {
    TfOptGenericForm::FormShow();
    // The focus goes to the code field only while the page is still locked.
    if (!Debloquee())
        eCode->setFocus();
}

bool TfOptMaintenance::Debloquee() const {
    return pcMaintenance->isTabVisible(pcMaintenance->indexOf(tsFirebird));
}

void TfOptMaintenance::bNext01Click() {
    try {
        // A wrong code returns silently and leaves the typed text in place.
        if (!Maintenance::CodeDeblocageValide(m_contexte.LocaleOption(), eCode->text()))
            return;
        // On success the code is cleared, the repair tab is shown and selected, and then the
        // general tab is hidden; hiding it first would leave no visible current tab to switch
        // from.
        eCode->clear();
        pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsFirebird), true);
        pcMaintenance->setCurrentWidget(tsFirebird);
        pcMaintenance->setTabVisible(pcMaintenance->indexOf(tsGeneral), false);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bNext01Click"));
    }
}

void TfOptMaintenance::bCorrectGeneratorClick() {
    pbGenerateurs->setValue(0);
    try {
        // The callback sets the maximum on every call, because the total is known only inside
        // CorrigerGenerateurs. processEvents lets the bar repaint but leaves out user input, so no
        // clicks reach the page during the repair.
        Maintenance::CorrigerGenerateurs(m_contexte.Connexion(), this, [this](int fait, int total) {
            pbGenerateurs->setMaximum(total);
            pbGenerateurs->setValue(fait);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bCorrectGeneratorClick"));
    }
}

void TfOptMaintenance::bPurgerHistoriqueClick() {
    try {
        TCLectureHistorique historique(m_contexte.Connexion());
        // Without a history table, nothing is counted or deleted.
        if (!historique.Disponible()) {
            MessageApp(this,
                       QStringLiteral("L'historique des modifications n'existe pas dans la base "
                                      "du cabinet : il n'y a rien à effacer."),
                       TitreApp, MsgFlag::Ok | MsgFlag::Information);
            return;
        }
        // The cut-off is today minus the spin box's years; with the default of 5, changes older
        // than five years ago count.
        const QDate limite = QDate::currentDate().addYears(-seAnsHistorique->value());
        const QString jour = limite.toString(QStringLiteral("dd/MM/yyyy"));
        // Counting first means that nothing to delete is reported without a confirmation question.
        const int nombre = historique.CompterAvant(limite);
        if (nombre == 0) {
            MessageApp(this,
                       QStringLiteral("L'historique ne contient aucune modification antérieure "
                                      "au ") +
                           jour + QStringLiteral(" : il n'y a rien à effacer."),
                       TitreApp, MsgFlag::Ok | MsgFlag::Information);
            return;
        }
        // The wording follows the count: 1 gives the singular sentence with only the date, and 2
        // or more put the number into the plural one.
        const QString question =
            nombre > 1
                ? QStringLiteral("Effacer de l'historique les %1 modifications antérieures au %2 "
                                 "?\r\nElles ne pourront plus être consultées ; cet effacement "
                                 "sera lui-même noté dans l'historique.")
                      .arg(nombre)
                      .arg(jour)
                : QStringLiteral("Effacer de l'historique la modification antérieure au %1 "
                                 "?\r\nElle ne pourra plus être consultée ; cet effacement "
                                 "sera lui-même noté dans l'historique.")
                      .arg(jour);
        // Defaut2 makes "Non" the default answer; anything but "Oui" leaves the history untouched.
        if (MessageApp(this, question, TitreApp,
                       MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2) != MsgResultat::Oui)
            return;
        // The message uses the count that PurgerAvant returns, not the earlier one. %2 appears
        // twice, so 3 gives "3 modifications … effacées." and 1 or 0 gives both words without an
        // "s".
        const int effacees = historique.PurgerAvant(limite);
        MessageApp(this,
                   QStringLiteral("%1 modification%2 de l'historique effacée%2.")
                       .arg(effacees)
                       .arg(effacees > 1 ? QStringLiteral("s") : QString()),
                   TitreApp, MsgFlag::Ok | MsgFlag::Information);
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptMaintenance.bPurgerHistoriqueClick"));
    }
}

// --- The practice's settings ------------------------------------------------------------------

bool TfOptMaintenance::superviseurAccorde() {
    // Each settings action begins here; when it is refused, the user is told and the caller stops
    // before any file dialog opens.
    const bool deverrouille = DeverrouillerSuperviseur(m_contexte);
    if (!deverrouille)
        MessageApp(this, kMotPasseSuperviseur, TitreApp, MsgFlag::Ok);
    return deverrouille;
}

QString TfOptMaintenance::dossierParametres() const {
    // An empty remembered folder, as on the first use in a run, falls back to the home folder.
    return m_contexte.DossierParametres.isEmpty() ? QDir::homePath() : m_contexte.DossierParametres;
}

void TfOptMaintenance::retenirDossier(const QString& chemin) {
    // Only the folder of the chosen file is kept, in the shared context, so the next export,
    // comparison or import dialog opens there.
    m_contexte.DossierParametres = QFileInfo(chemin).absolutePath();
}

QString TfOptMaintenance::choisirExportParDialogue() {
    // A save dialog rather than getSaveFileName, so that setDefaultSuffix can add ".json" when the
    // typed name has no suffix.
    QFileDialog dialogue(
        this, kTitreExport,
        QDir(dossierParametres()).filePath(QStringLiteral("parametres-cabinet.json")),
        kFiltreParametres);
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setDefaultSuffix(QStringLiteral("json"));
    // A rejected dialog or an empty selection gives an empty path, which the caller treats as a
    // cancel.
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return QString();
    return dialogue.selectedFiles().constFirst();
}

QString TfOptMaintenance::choisirParametresParDialogue(const QString& titre) {
    // getOpenFileName returns an empty string on cancel; the second filter lets files with other
    // extensions be picked.
    return QFileDialog::getOpenFileName(this, titre, dossierParametres(),
                                        kFiltreParametres +
                                            QStringLiteral(";;Tous les fichiers (*)"));
}

void TfOptMaintenance::bExporterParametresClick() {
    if (!superviseurAccorde())
        return;
    // No chooser set counts as a cancel, just as an empty path does.
    const QString chemin = choisirFichierExport ? choisirFichierExport() : QString();
    if (chemin.isEmpty())
        return;
    // The folder is remembered as soon as a path is chosen, even if the write then fails.
    retenirDossier(chemin);
    try {
        {
            const TSablier sablier;
            // The checkbox decides whether the users go into the file.
            TParametresCabinet::Lire(m_contexte.Connexion(), cbAvecUtilisateurs->isChecked())
                .EcrireFichier(chemin);
        }
        MessageApp(this,
                   QStringLiteral("Paramètres du cabinet écrits dans « ") + chemin +
                       QStringLiteral(" »."),
                   TitreApp, MsgFlag::Ok | MsgFlag::Information);
    } catch (const EErreur& e) {
        signalerErreur(this, e);
    }
}

void TfOptMaintenance::bComparerParametresClick() {
    if (!superviseurAccorde())
        return;
    const QString chemin =
        choisirFichierParametres ? choisirFichierParametres(kTitreComparaison) : QString();
    if (chemin.isEmpty())
        return;
    retenirDossier(chemin);
    try {
        // Declared outside the cursor's block so that the result outlives it, and the dialog then
        // runs with the normal cursor.
        TComparaisonParametres comparaison;
        {
            const TSablier sablier;
            comparaison =
                ComparerParametres(m_contexte.Connexion(), TParametresCabinet::LireFichier(chemin));
        }
        TfLignesParametres dialogue(this, QStringLiteral("Comparaison des paramètres"),
                                    QStringLiteral("Le cabinet comparé au fichier « ") + chemin +
                                        QStringLiteral(" » :"),
                                    comparaison.lignes);
        // The dialog's return value is ignored: the comparison only displays lines.
        executerDialogue(dialogue);
    } catch (const EErreur& e) {
        signalerErreur(this, e);
    }
}

void TfOptMaintenance::bImporterParametresClick() {
    if (!superviseurAccorde())
        return;
    const QString chemin =
        choisirFichierParametres ? choisirFichierParametres(kTitreImport) : QString();
    if (chemin.isEmpty())
        return;
    retenirDossier(chemin);
    try {
        // An immediately invoked lambda keeps the wait cursor to the file read alone and still
        // lets fichier be const.
        const TParametresCabinet fichier = [&chemin] {
            const TSablier sablier;
            return TParametresCabinet::LireFichier(chemin);
        }();
        TCConnexion& cnx = m_contexte.Connexion();
        // Makes the same ImporterParametres call that importer makes, but with true as its last
        // argument, under a prompt saying nothing is written yet. It holds cnx and fichier by
        // reference, so the dialog that keeps it must not outlive this block; the dialog calls it
        // again each time the delete option changes.
        const auto apercu = [&cnx, &fichier](bool supprimerAbsents) {
            const TSablier sablier;
            return ImporterParametres(cnx, fichier, supprimerAbsents, true);
        };
        // The first preview is computed here without deletions, matching the checkbox's unchecked
        // start.
        TfApercuImport dialogue(this,
                                QStringLiteral("Ce que l'import du fichier « ") + chemin +
                                    QStringLiteral(" » changerait dans le cabinet ; rien n'est "
                                                   "encore écrit :"),
                                apercu(false), apercu);
        // Only "Importer" (Accepted) goes on; Annuler or closing the dialog leaves the practice
        // unchanged.
        if (executerDialogue(dialogue) != QDialog::Accepted)
            return;
        // The delete choice is read after the dialog closes, so it is the one the last preview
        // showed.
        importer(chemin, fichier, dialogue.SupprimerAbsents());
    } catch (const EErreur& e) {
        signalerErreur(this, e);
    }
}

// Writes the file into the practice's database and then lists what changed; exceptions go to the
// caller's handler.
void TfOptMaintenance::importer(const QString& chemin, const TParametresCabinet& fichier,
                                bool supprimerAbsents) {
    TImportParametres resultat;
    {
        // The history object, named by the page's title, and the wait cursor last only for the
        // writing call; both end before the result dialog opens.
        const TEcranHistorique ecran(windowTitle());
        const TSablier sablier;
        resultat = ImporterParametres(m_contexte.Connexion(), fichier, supprimerAbsents, false);
    }
    TfLignesParametres dialogue(
        this, QStringLiteral("Import des paramètres"),
        QStringLiteral("Le fichier « ") + chemin +
            QStringLiteral(" » est importé. Redémarrez TavAdmin pour que toutes ses pages "
                           "montrent les paramètres importés."),
        resultat.lignes);
    executerDialogue(dialogue);
}
