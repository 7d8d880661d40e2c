/*
 * Builds the advanced-properties dialog of one letter template. Its tabs choose who owns the
 * template (everyone, one user or one group), a checkbox shows bit 1 of type_modele, and a list
 * shows the archived versions of the template's file, which can be viewed or restored. The
 * constructor fills the user and group lists from the collections it is given, preselects the
 * current owner, opens the tab matching Type(), then loads the archives. Owner and option are not
 * written here: the caller reads CodeMedecin, CodeGroupe and chkDocumentCommun after acceptance.
 * Only a restore acts at once, through the folder object.
 */
#include "letters/CouProprietaire.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "letters/CCourrier.h"
#include "platform/Plateforme.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column indexes of lvArchive, in the order of its header labels. Modele and Archive are hidden
// columns that carry full paths; the view and restore actions read the Archive path back from
// them.
enum ColonneArchive { Fichier, Taille, Date, Modele, Archive };
} // namespace

// m_modele and m_dossier are kept as references, so the template and the folder object must
// outlive the dialog.
TfCouProprietaire::TfCouProprietaire(TCModeleCourrier& modele, TCMedecins& medecins,
                                     TCGroupes& groupes, const TCDossierModeles& dossier,
                                     QWidget* parent)
    : QDialog(parent), m_modele(modele), m_dossier(dossier) {
    setObjectName(QStringLiteral("fCouProprietaire"));
    setWindowTitle(QStringLiteral("Propriétées avancées du modèle"));
    auto* pile = new QVBoxLayout(this);

    pcProprietaire = new QTabWidget(this);
    pcProprietaire->setObjectName(QStringLiteral("pcProprietaire"));
    tsPublic = new QWidget(pcProprietaire);
    tsPublic->setObjectName(QStringLiteral("tsPublic"));
    auto* pilePublic = new QVBoxLayout(tsPublic);
    pilePublic->addWidget(new QLabel(
        QStringLiteral("Ce modèle est à la disposition de tous les utilisateurs."), tsPublic));
    pilePublic->addStretch();
    tsUtilisateur =
        pageProprietaires(lvUtilisateurs, {QStringLiteral("Nom"), QStringLiteral("Prénom")});
    tsUtilisateur->setObjectName(QStringLiteral("tsUtilisateur"));
    lvUtilisateurs->setObjectName(QStringLiteral("lvUtilisateurs"));
    tsGroupe = pageProprietaires(lvGroupes, {QStringLiteral("Nom")});
    tsGroupe->setObjectName(QStringLiteral("tsGroupe"));
    lvGroupes->setObjectName(QStringLiteral("lvGroupes"));
    pcProprietaire->addTab(tsPublic, QStringLiteral("&Public"));
    pcProprietaire->addTab(tsUtilisateur, QStringLiteral("Propriété de l'&Utilisateur"));
    pcProprietaire->addTab(tsGroupe, QStringLiteral("Propriété du &Groupe"));
    pile->addWidget(pcProprietaire, 1);

    for (int i = 0; i < medecins.Count(); ++i) {
        TCMedecin* m = medecins.MedecinByIndex(i);
        auto* item = new QTreeWidgetItem(lvUtilisateurs, {m->nom, m->prenom});
        item->setData(0, Qt::UserRole, m->code_medecin);
        // The `> 0` test keeps a template whose code_medecin is 0 from preselecting a user whose
        // code is also 0.
        if (m->code_medecin == modele.code_medecin && modele.code_medecin > 0)
            lvUtilisateurs->setCurrentItem(item);
    }
    for (int i = 0; i < groupes.Count(); ++i) {
        TCGroupe* g = groupes.Item(i);
        auto* item = new QTreeWidgetItem(lvGroupes, {g->lib_groupe});
        item->setData(0, Qt::UserRole, g->code_groupe);
        if (g->code_groupe == modele.code_groupe && modele.code_groupe > 0)
            lvGroupes->setCurrentItem(item);
    }
    // The opening tab follows the template's owner kind, so the owner preselected in the lists
    // above is the one in view.
    switch (modele.Type()) {
    case TCModeleCourrier::Genre::Prive:
        pcProprietaire->setCurrentWidget(tsUtilisateur);
        break;
    case TCModeleCourrier::Genre::Groupe:
        pcProprietaire->setCurrentWidget(tsGroupe);
        break;
    case TCModeleCourrier::Genre::Public:
        pcProprietaire->setCurrentWidget(tsPublic);
        break;
    }

    pcAutres = new QTabWidget(this);
    pcAutres->setObjectName(QStringLiteral("pcAutres"));
    auto* autres = new QWidget(pcAutres);
    auto* pileAutres = new QVBoxLayout(autres);
    chkDocumentCommun = new QCheckBox(
        QStringLiteral("Toujours sauvegarder le document intermédiare commun à tous les "
                       "correspodants, au lieu du document final du dernier correspodant "
                       "sélectionné."),
        autres);
    chkDocumentCommun->setObjectName(QStringLiteral("chkDocumentCommun"));
    // Only bit 1 of type_modele is shown; bEditClick on the templates page writes back 1 or 0 from
    // this box.
    chkDocumentCommun->setChecked((modele.type_modele & 1) != 0);
    pileAutres->addWidget(chkDocumentCommun);
    pileAutres->addStretch();
    pcAutres->addTab(autres, QStringLiteral("Autres"));
    pcAutres->addTab(pageArchives(), QStringLiteral("Archives"));
    pile->addWidget(pcAutres, 1);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    bOk = new QPushButton(QStringLiteral("&Ok"), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    boutons->addWidget(bOk);
    boutons->addWidget(bCancel);
    pile->addLayout(boutons);
    connect(bOk, &QPushButton::clicked, this, &TfCouProprietaire::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 520);
    // Runs last because it needs lvArchive and both archive buttons, which pageArchives created
    // above.
    ChargerArchives();
}

// liste is an out-parameter: the caller's member pointer is set here so the constructor can name
// and fill the widget afterwards. Sorting stays off so rows keep the order of the collection.
QWidget* TfCouProprietaire::pageProprietaires(QTreeWidget*& liste, const QStringList& colonnes) {
    auto* page = new QWidget(this);
    auto* pile = new QVBoxLayout(page);
    liste = new QTreeWidget(page);
    liste->setRootIsDecorated(false);
    liste->setHeaderLabels(colonnes);
    liste->setSortingEnabled(false);
    pile->addWidget(liste);
    return page;
}

QWidget* TfCouProprietaire::pageArchives() {
    auto* page = new QWidget(this);
    auto* pile = new QVBoxLayout(page);
    auto* barre = new QHBoxLayout;
    BtTemplateView = new QPushButton(QStringLiteral("&Visualiser"), page);
    BtTemplateView->setObjectName(QStringLiteral("BtTemplateView"));
    BtTemplateRestore = new QPushButton(QStringLiteral("Restaurer cette version"), page);
    BtTemplateRestore->setObjectName(QStringLiteral("BtTemplateRestore"));
    barre->addWidget(BtTemplateView);
    barre->addWidget(BtTemplateRestore);
    barre->addStretch();
    pile->addLayout(barre);
    lvArchive = new QTreeWidget(page);
    lvArchive->setObjectName(QStringLiteral("lvArchive"));
    lvArchive->setRootIsDecorated(false);
    lvArchive->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvArchive->setHeaderLabels({QStringLiteral("Fichier"), QStringLiteral("Taille"),
                                QStringLiteral("Date"), QStringLiteral("Modèle"),
                                QStringLiteral("Archive")});
    lvArchive->setColumnHidden(Modele, true);
    lvArchive->setColumnHidden(Archive, true);
    lvArchive->header()->setSectionResizeMode(Fichier, QHeaderView::Stretch);
    pile->addWidget(lvArchive);
    // Each selection change re-enables or disables the two buttons; a double-click views the
    // archive like the first button.
    connect(lvArchive, &QTreeWidget::itemSelectionChanged, this,
            &TfCouProprietaire::lvArchiveSelectItem);
    connect(lvArchive, &QTreeWidget::itemDoubleClicked, this,
            &TfCouProprietaire::BtTemplateViewClick);
    connect(BtTemplateView, &QPushButton::clicked, this, &TfCouProprietaire::BtTemplateViewClick);
    connect(BtTemplateRestore, &QPushButton::clicked, this,
            &TfCouProprietaire::BtTemplateRestoreClick);
    return page;
}

// Rebuilds the archive list from the folder. An EErreur from ListerArchives is raised before any
// row is added, so it is shown and leaves the list empty.
void TfCouProprietaire::ChargerArchives() {
    lvArchive->clear();
    try {
        // Dates are written day first with a fixed French locale, whatever the system locale; a
        // size of 2048 shows as "2048 octets".
        const QLocale francais(QLocale::French, QLocale::France);
        for (const TArchiveModele& a : m_dossier.ListerArchives(m_modele.nom_fichier)) {
            auto* item = new QTreeWidgetItem(
                lvArchive, {a.fichier, QString::number(a.taille) + QStringLiteral(" octets"),
                            francais.toString(a.date, QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                            a.modele, a.archive});
            item->setTextAlignment(Taille, Qt::AlignRight | Qt::AlignVCenter);
        }
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfCouProprietaire.FormActivate"));
    }
    // Runs even after a failure, so the buttons always match the current list.
    lvArchiveSelectItem();
}

void TfCouProprietaire::lvArchiveSelectItem() {
    // A current item can stay after its selection is cleared, so both tests are needed before the
    // buttons are enabled.
    const bool choisie = lvArchive->currentItem() && lvArchive->currentItem()->isSelected();
    BtTemplateView->setEnabled(choisie);
    BtTemplateRestore->setEnabled(choisie);
}

// Reads the code stored in UserRole of the selected current row, or returns 0 when no row is
// selected.
int TfCouProprietaire::codeChoisi(const QTreeWidget* liste) {
    const QTreeWidgetItem* item = liste->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Only the tab in view counts, so at most one of CodeMedecin and CodeGroupe is non-zero; the
// Public tab gives 0 for both.
int TfCouProprietaire::CodeMedecin() const {
    return pcProprietaire->currentWidget() == tsUtilisateur ? codeChoisi(lvUtilisateurs) : 0;
}

int TfCouProprietaire::CodeGroupe() const {
    return pcProprietaire->currentWidget() == tsGroupe ? codeChoisi(lvGroupes) : 0;
}

// Accepts only when the tab in view has a valid owner. A code of 0 or less is refused with a
// message and the dialog stays open.
void TfCouProprietaire::bOkClick() {
    QWidget* page = pcProprietaire->currentWidget();
    QString refus;
    if (page == tsGroupe && codeChoisi(lvGroupes) <= 0)
        refus = QStringLiteral("Vous devez sélectionner un groupe.");
    else if (page == tsUtilisateur && codeChoisi(lvUtilisateurs) <= 0)
        refus = QStringLiteral("Vous devez sélectionner un utilisateur.");
    else if (page != tsPublic && page != tsGroupe && page != tsUtilisateur)
        refus = QStringLiteral("Onglet inconnu.");
    if (!refus.isEmpty()) {
        MessageApp(this, refus, TitreApp, MsgFlag::Ok);
        return;
    }
    accept();
}

void TfCouProprietaire::BtTemplateViewClick() {
    QTreeWidgetItem* item = lvArchive->currentItem();
    if (!item)
        return;
    const QString archive = item->text(Archive);
    // The file is opened with the platform shell only if it is still a regular file; if it was
    // removed since the listing, nothing happens.
    if (QFileInfo(archive).isFile())
        Plateforme::shell().ouvrir(archive);
}

void TfCouProprietaire::BtTemplateRestoreClick() {
    QTreeWidgetItem* item = lvArchive->currentItem();
    if (!item)
        return;
    // Defaut2 makes "No" the default button, so pressing Enter does not restore.
    if (MessageApp(this, QStringLiteral("Confirmez-vous la restauration de l'archive ?"), TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question) != MsgResultat::Oui)
        return;
    try {
        // Restaurer copies the archive into a temporary file, then renames it over the template. A
        // failure is shown with its details after the fixed text. The archive list is not reloaded
        // afterwards.
        m_dossier.Restaurer(item->text(Archive), m_modele.nom_fichier);
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Une erreur s'est produite durant le processus de restauration "
                                 "du modèle.\r\nDétails : ") +
                      e.message(),
                  QStringLiteral("TfCouProprietaire.BtTemplateRestoreClick"));
    }
}
