/*
 * Shows the change history in a window: a lazily paged table model over TCLectureHistorique,
 * filters, a detail pane of column values and a CSV export. THistoriqueModele holds the rows read
 * so far and the filter they were read with. Charger replaces them with the first page; fetchMore
 * appends the page after the last entry's code, and m_fin records that a short page reached the
 * end. TfOptHistorique builds the filter from its controls, reloads the model whenever a filter
 * changes and fills the detail list for the current row. It updates its buttons and status line
 * whenever the model resets or grows. Nothing is read before the first FormShow.
 */
#include "patients/OptHistorique.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These are item 0 of the lists, meaning no filter. FiltreAffiche tests the index, not this text.
const QString kTous = QStringLiteral("(tous)");
const QString kToutes = QStringLiteral("(toutes)");

QDateEdit* dateFiltre(QWidget* parent, const QString& nom) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(nom);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // The date stays disabled until its box is ticked, through the toggled connection in
    // construire.
    d->setEnabled(false);
    return d;
}

QComboBox* listeFiltre(QWidget* parent, const QString& nom) {
    auto* c = new QComboBox(parent);
    c->setObjectName(nom);
    c->setMinimumWidth(160);
    return c;
}
} // namespace

// ---- THistoriqueModele --------------------------------------------------------------------

THistoriqueModele::THistoriqueModele(TCLectureHistorique& lecture, QObject* parent)
    : QAbstractTableModel(parent), m_lecture(lecture) {}

void THistoriqueModele::Charger(const TFiltreHistorique& filtre) {
    // The page is read before beginResetModel. If Page throws, no reset has begun, and the old
    // rows and filter stay in place.
    const QList<TEntreeHistorique> page =
        m_lecture.Page(filtre, 0, TCLectureHistorique::TaillePage, false);
    beginResetModel();
    m_filtre = filtre;
    m_entrees = page;
    // A page shorter than TaillePage ends the history. When exactly TaillePage entries remain,
    // m_fin stays false and the next fetch gets an empty page, which then sets it.
    m_fin = page.size() < TCLectureHistorique::TaillePage;
    endResetModel();
}

int THistoriqueModele::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entrees.size());
}

int THistoriqueModele::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NbColonnes;
}

QVariant THistoriqueModele::data(const QModelIndex& index, int role) const {
    // Only display text is provided. The row bound keeps a stale index from reading past the list.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_entrees.size())
        return {};
    const TEntreeHistorique& e = m_entrees.at(index.row());
    switch (index.column()) {
    case Date:
        return TexteDateHistorique(e.date);
    case Utilisateur:
        return e.auteur.utilisateur;
    case Poste:
        return e.auteur.poste;
    case Ecran:
        return e.auteur.ecran;
    case Operation:
        return LibelleOperation(e.changement.operation);
    case Table:
        return e.changement.table;
    case Libelle:
        return e.changement.libelle;
    default:
        return {};
    }
}

QVariant THistoriqueModele::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titres = {
        QStringLiteral("Date et heure"), QStringLiteral("Utilisateur"), QStringLiteral("Poste"),
        QStringLiteral("Écran"),         QStringLiteral("Opération"),   QStringLiteral("Table"),
        QStringLiteral("Libellé")};
    // value returns an empty string for a section past the seven titles.
    return titres.value(section);
}

bool THistoriqueModele::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_fin;
}

void THistoriqueModele::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const QList<TEntreeHistorique> page =
        m_lecture.Page(m_filtre, m_entrees.isEmpty() ? 0 : m_entrees.last().code,
                       TCLectureHistorique::TaillePage, false);
    m_fin = page.size() < TCLectureHistorique::TaillePage;
    if (page.isEmpty())
        return;
    // The last index is inclusive: with 50 rows and a page of 20, rows 50 to 69 are inserted.
    beginInsertRows({}, int(m_entrees.size()), int(m_entrees.size() + page.size() - 1));
    m_entrees += page;
    endInsertRows();
}

// ---- TfOptHistorique ----------------------------------------------------------------------

TfOptHistorique::TfOptHistorique(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte), m_lecture(contexte.Connexion()) {
    setObjectName(QStringLiteral("fOptHistorique"));
    setWindowTitle(QStringLiteral("Historique des modifications"));
    // The model is created before construire, which sets it on the view and connects its signals.
    m_modele = new THistoriqueModele(m_lecture, this);
    construire();
    // The default path chooser is a save dialog. Exporter calls it through choisirFichierExport,
    // which tests may replace.
    choisirFichierExport = [this] { return choisirFichierParDialogue(); };
}

void TfOptHistorique::construire() {
    // lAbsent stays hidden unless FormShow finds no history table.
    lAbsent = new QLabel(Contenu());
    lAbsent->setObjectName(QStringLiteral("lAbsent"));
    lAbsent->setWordWrap(true);
    lAbsent->hide();

    gbFiltres = new QGroupBox(QStringLiteral("Filtres"), Contenu());
    gbFiltres->setObjectName(QStringLiteral("gbFiltres"));
    chkDepuis = new QCheckBox(QStringLiteral("Du"), gbFiltres);
    chkDepuis->setObjectName(QStringLiteral("chkDepuis"));
    dDepuis = dateFiltre(gbFiltres, QStringLiteral("dDepuis"));
    chkJusqua = new QCheckBox(QStringLiteral("au"), gbFiltres);
    chkJusqua->setObjectName(QStringLiteral("chkJusqua"));
    dJusqua = dateFiltre(gbFiltres, QStringLiteral("dJusqua"));
    cbUtilisateur = listeFiltre(gbFiltres, QStringLiteral("cbUtilisateur"));
    cbEcran = listeFiltre(gbFiltres, QStringLiteral("cbEcran"));
    cbTable = listeFiltre(gbFiltres, QStringLiteral("cbTable"));
    eTexte = new QLineEdit(gbFiltres);
    eTexte->setObjectName(QStringLiteral("eTexte"));
    eTexte->setPlaceholderText(QStringLiteral("dans le libellé, la clé ou les valeurs"));
    bFiltrer = new QPushButton(QStringLiteral("&Rechercher"), gbFiltres);
    bFiltrer->setObjectName(QStringLiteral("bFiltrer"));

    auto* grille = new QGridLayout(gbFiltres);
    // The buddy lets the label's & shortcut move focus to its control.
    const auto etiquette = [this](const QString& texte, QWidget* pour) {
        auto* l = new QLabel(texte, gbFiltres);
        l->setBuddy(pour);
        return l;
    };
    grille->addWidget(chkDepuis, 0, 0);
    grille->addWidget(dDepuis, 0, 1);
    grille->addWidget(chkJusqua, 0, 2);
    grille->addWidget(dJusqua, 0, 3);
    grille->addWidget(etiquette(QStringLiteral("&Utilisateur :"), cbUtilisateur), 0, 4);
    grille->addWidget(cbUtilisateur, 0, 5);
    grille->addWidget(etiquette(QStringLiteral("É&cran :"), cbEcran), 1, 0);
    grille->addWidget(cbEcran, 1, 1, 1, 3);
    grille->addWidget(etiquette(QStringLiteral("&Table :"), cbTable), 1, 4);
    grille->addWidget(cbTable, 1, 5);
    grille->addWidget(etiquette(QStringLiteral("Te&xte :"), eTexte), 2, 0);
    grille->addWidget(eTexte, 2, 1, 1, 4);
    grille->addWidget(bFiltrer, 2, 5);
    grille->setColumnStretch(5, 1);

    lvHistorique = new QTreeView(Contenu());
    lvHistorique->setObjectName(QStringLiteral("lvHistorique"));
    lvHistorique->setRootIsDecorated(false);
    lvHistorique->setUniformRowHeights(true);
    lvHistorique->setAllColumnsShowFocus(true);
    lvHistorique->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHistorique->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistorique->setModel(m_modele);
    const QList<QPair<int, int>> largeurs = {
        {THistoriqueModele::Date, 140},     {THistoriqueModele::Utilisateur, 120},
        {THistoriqueModele::Poste, 95},     {THistoriqueModele::Ecran, 170},
        {THistoriqueModele::Operation, 95}, {THistoriqueModele::Table, 150}};
    for (const auto& [colonne, largeur] : largeurs)
        lvHistorique->header()->resizeSection(colonne, largeur);

    lvDetail = new QTreeWidget(Contenu());
    lvDetail->setObjectName(QStringLiteral("lvDetail"));
    lvDetail->setRootIsDecorated(false);
    lvDetail->setHeaderLabels(
        {QStringLiteral("Colonne"), QStringLiteral("Avant"), QStringLiteral("Après")});
    lvDetail->header()->resizeSection(0, 160);
    lvDetail->header()->resizeSection(1, 220);

    auto* partage = new QSplitter(Qt::Vertical, Contenu());
    partage->setObjectName(QStringLiteral("spHistorique"));
    partage->addWidget(lvHistorique);
    partage->addWidget(lvDetail);
    partage->setStretchFactor(0, 3);
    partage->setStretchFactor(1, 1);

    bPlusAnciens = new QPushButton(QStringLiteral("&Plus anciens"), Contenu());
    bPlusAnciens->setObjectName(QStringLiteral("bPlusAnciens"));
    bExporter = new QPushButton(QStringLiteral("&Exporter…"), Contenu());
    bExporter->setObjectName(QStringLiteral("bExporter"));
    lInfo = new QLabel(Contenu());
    lInfo->setObjectName(QStringLiteral("lInfo"));
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(bPlusAnciens);
    boutons->addWidget(bExporter);
    boutons->addWidget(lInfo, 1);

    auto* tout = new QVBoxLayout(Contenu());
    tout->setContentsMargins(0, 0, 0, 0);
    tout->addWidget(lAbsent);
    tout->addWidget(gbFiltres);
    tout->addWidget(partage, 1);
    tout->addLayout(boutons);

    // Ticking a box both enables its date and refilters. Unticking drops that date from the filter
    // at once.
    connect(chkDepuis, &QCheckBox::toggled, dDepuis, &QWidget::setEnabled);
    connect(chkJusqua, &QCheckBox::toggled, dJusqua, &QWidget::setEnabled);
    for (QCheckBox* c : {chkDepuis, chkJusqua})
        connect(c, &QCheckBox::toggled, this, &TfOptHistorique::Filtrer);
    // A date counts only while its box is ticked.
    connect(dDepuis, &QDateEdit::dateChanged, this, [this] {
        if (chkDepuis->isChecked())
            Filtrer();
    });
    connect(dJusqua, &QDateEdit::dateChanged, this, [this] {
        if (chkJusqua->isChecked())
            Filtrer();
    });
    // These signals also fire while remplirListes clears and fills the lists. Filtrer ignores them
    // through m_remplissage.
    for (QComboBox* c : {cbUtilisateur, cbEcran, cbTable})
        connect(c, &QComboBox::currentIndexChanged, this, &TfOptHistorique::Filtrer);
    // The text filter applies only on Return or the button, not on each key.
    connect(eTexte, &QLineEdit::returnPressed, this, &TfOptHistorique::Filtrer);
    connect(bFiltrer, &QPushButton::clicked, this, &TfOptHistorique::Filtrer);
    connect(bPlusAnciens, &QPushButton::clicked, this, &TfOptHistorique::PlusAnciens);
    connect(bExporter, &QPushButton::clicked, this, &TfOptHistorique::Exporter);
    // Losing the current row gives an invalid index, and -1 clears the detail.
    connect(lvHistorique->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { AfficherDetail(i.isValid() ? i.row() : -1); });
    connect(lvHistorique, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& i) { AfficherDetail(i.row()); });
    // Both signals run majEtat, so the buttons and status follow each reload and each appended
    // page.
    connect(m_modele, &QAbstractItemModel::rowsInserted, this, &TfOptHistorique::majEtat);
    connect(m_modele, &QAbstractItemModel::modelReset, this, &TfOptHistorique::majEtat);
}

void TfOptHistorique::FormShow() {
    TfOptGenericForm::FormShow();
    // The first show loads the data. Later shows keep the filters and rows as the user left them.
    if (m_charge)
        return;
    // The flag is set before the try, so a failed first load is not retried on a later show, while
    // Filtrer still works afterwards.
    m_charge = true;
    try {
        if (!m_lecture.Disponible()) {
            lAbsent->setText(QStringLiteral(
                "L'historique des modifications n'existe pas dans la base du cabinet : aucune "
                "modification n'y est enregistrée."));
            lAbsent->show();
            // Only direct children of the content area are hidden, and lAbsent is kept, so its
            // message alone remains.
            for (QWidget* w : Contenu()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w != lAbsent)
                    w->hide();
            bExporter->hide();
            bPlusAnciens->hide();
            lInfo->hide();
            return;
        }
        remplirListes();
        m_modele->Charger(FiltreAffiche());
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptHistorique.FormShow"));
    }
}

void TfOptHistorique::remplirListes() {
    // m_remplissage is true for this function and gets its earlier value back on return or on an
    // exception.
    const QScopedValueRollback<bool> remplissage(m_remplissage, true);
    cbUtilisateur->clear();
    cbUtilisateur->addItem(kTous, -1);
    for (const auto& [code, nom] : m_lecture.Auteurs())
        cbUtilisateur->addItem(nom.isEmpty() ? QString::number(code) : nom, code);
    cbEcran->clear();
    cbEcran->addItem(kTous);
    cbEcran->addItems(m_lecture.Ecrans());
    cbTable->clear();
    cbTable->addItem(kToutes);
    cbTable->addItems(m_lecture.Tables());
}

TFiltreHistorique TfOptHistorique::FiltreAffiche() const {
    TFiltreHistorique f;
    if (chkDepuis->isChecked())
        f.depuis = dDepuis->date();
    if (chkJusqua->isChecked())
        f.jusqua = dJusqua->date();
    // -1 means any user. Index 0 is kTous, whose data is also -1.
    f.codeMedecin = cbUtilisateur->currentIndex() > 0 ? cbUtilisateur->currentData().toInt() : -1;
    if (cbEcran->currentIndex() > 0)
        f.ecran = cbEcran->currentText();
    if (cbTable->currentIndex() > 0)
        f.table = cbTable->currentText();
    f.texte = eTexte->text().trimmed();
    return f;
}

void TfOptHistorique::Filtrer() {
    // Filtering is ignored before the first load, while the lists fill and without a history
    // table. isVisibleTo is used because it reflects lAbsent's state even while the page itself is
    // hidden.
    if (!m_charge || m_remplissage || lAbsent->isVisibleTo(this))
        return;
    try {
        m_modele->Charger(FiltreAffiche());
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptHistorique.Filtrer"));
    }
}

void TfOptHistorique::PlusAnciens() {
    try {
        // fetchMore checks canFetchMore itself, so a click after the end reads nothing.
        m_modele->fetchMore({});
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptHistorique.PlusAnciens"));
    }
}

void TfOptHistorique::majEtat() {
    const int n = m_modele->rowCount();
    bPlusAnciens->setEnabled(m_modele->canFetchMore({}));
    bExporter->setEnabled(n > 0);
    // With 1 row the text reads "1 modification affichée". With 3 rows and more to fetch it reads
    // "3 modifications affichées, et des plus anciennes". %2 appears twice, so both words take the
    // same "s".
    if (n == 0)
        lInfo->setText(QStringLiteral("Aucune modification ne correspond aux filtres."));
    else
        lInfo->setText(QStringLiteral("%1 modification%2 affichée%2%3")
                           .arg(n)
                           .arg(n > 1 ? QStringLiteral("s") : QString())
                           .arg(m_modele->canFetchMore({})
                                    ? QStringLiteral(", et des plus anciennes")
                                    : QString()));
    // After a reset the view has no current row, so the detail left from the old rows is cleared.
    if (!lvHistorique->currentIndex().isValid())
        lvDetail->clear();
}

void TfOptHistorique::AfficherDetail(int ligne) {
    lvDetail->clear();
    // This range test protects against -1 from a lost selection and against a row index beyond the
    // loaded rows.
    if (ligne < 0 || ligne >= m_modele->rowCount())
        return;
    try {
        // The values are read from the base on each call by the entry's code, never kept in the
        // model.
        for (const TValeurHistorique& v : m_lecture.Valeurs(m_modele->Entree(ligne).code))
            new QTreeWidgetItem(lvDetail, {v.colonne, TexteAvant(v), TexteApres(v)});
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptHistorique.AfficherDetail"));
    }
}

QString TfOptHistorique::choisirFichierParDialogue() {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Exporter l'historique"),
                                        QStringLiteral("historique.csv"),
                                        QStringLiteral("Fichiers CSV (*.csv)"));
}

// Every change of the filter shown, not only the rows already read, written as it is read: the
// file never holds the whole history in memory.
void TfOptHistorique::Exporter() {
    // An unset chooser or a cancelled dialog gives an empty path, and nothing is written.
    const QString chemin = choisirFichierExport ? choisirFichierExport() : QString();
    if (chemin.isEmpty())
        return;
    try {
        // QSaveFile writes to a temporary file and replaces chemin only on commit. An exception
        // before commit leaves any existing file at that path as it was.
        QSaveFile fichier(chemin);
        if (!fichier.open(QIODevice::WriteOnly))
            throw EErreur(QStringLiteral("Le fichier « ") + chemin +
                          QStringLiteral(" » ne peut pas être écrit : ") + fichier.errorString());
        fichier.write(EnteteCsvHistorique());
        int n = 0;
        // The model's filter is the one behind the rows shown. Text typed in eTexte but not yet
        // applied is left out.
        m_lecture.Parcourir(m_modele->Filtre(), [&](const TEntreeHistorique& e) {
            fichier.write(LignesCsvHistorique(e));
            ++n;
        });
        if (!fichier.commit())
            throw EErreur(QStringLiteral("Le fichier « ") + chemin +
                          QStringLiteral(" » ne peut pas être écrit : ") + fichier.errorString());
        // This status stays until the next majEtat rewrites lInfo.
        lInfo->setText(QStringLiteral("%1 modification%2 exportée%2 dans « %3 ».")
                           .arg(n)
                           .arg(n > 1 ? QStringLiteral("s") : QString())
                           .arg(chemin));
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), QStringLiteral("TfOptHistorique.Exporter"));
    }
}
