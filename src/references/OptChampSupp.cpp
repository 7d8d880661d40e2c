/*
 * An option page that edits the type and the name of each free field of the patient record, and
 * writes them as the options CHAMP_LIBRE_0 onwards. FormShow copies the context's ChampsLibres
 * into m_champs; the list shows one row per field, and the editors on the right act on
 * m_champs[m_courante]. m_remplissage is raised while the page fills the widgets itself, so the
 * row, type and name slots ignore the signals this raises. Valider writes the changed options in
 * one transaction and, only on success, copies m_champs back into the context.
 */
#include "references/OptChampSupp.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kLieu = QStringLiteral("TfOptChampsSupp.Valider");
// The position in this list is the type value: the combo's index is stored as valeur unchanged.
const QStringList kTypes = {QStringLiteral("Non affecté"), QStringLiteral("Texte"),
                            QStringLiteral("Numérique"), QStringLiteral("Date")};
// Free fields 1 to 10 hold one line of 50 characters, 11 to 15 two lines of 180.
constexpr int kChampsSimples = 10;

// A type outside the list is shown as its number; e.g. 7 gives 7.
QString nomType(int type) {
    return type >= 0 && type < kTypes.size() ? kTypes.at(type) : QString::number(type);
}

QStyle::StandardPixmap imageType(int type) {
    // Type 1, Texte, shares the default icon with any unknown type.
    switch (type) {
    case 0:
        return QStyle::SP_FileIcon;
    case 2:
        return QStyle::SP_FileDialogInfoView;
    case 3:
        return QStyle::SP_FileDialogContentsView;
    default:
        return QStyle::SP_FileDialogDetailedView;
    }
}
} // namespace

TfOptChampsSupp::TfOptChampsSupp(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptChampsSupp"));
    setWindowTitle(QStringLiteral("Champs Personnalisabels"));
    SetTag(12);
    construire();
}

QString TfOptChampsSupp::TexteLigne(int n, const QString& nom) {
    // Always two digits: 3 gives 03, and 12 gives 12 (012 cut to its two rightmost characters).
    const QString numero = QString(QStringLiteral("0") + QString::number(n)).right(2);
    if (!nom.trimmed().isEmpty())
        return numero + QStringLiteral(" - ") + nom;
    // Without a name, field 3 reads "03 - Champ Libre n° 2": the free-field number counts from 0.
    return numero + QStringLiteral(" - Champ Libre n° ") + QString::number(n - 1);
}

void TfOptChampsSupp::construire() {
    auto* liste = new QGroupBox(QStringLiteral("Champs Personnalisabels"), Contenu());
    lstChamps = new QListWidget(liste);
    lstChamps->setObjectName(QStringLiteral("lstChamps"));
    auto* ll = new QVBoxLayout(liste);
    ll->addWidget(lstChamps);

    gbParametres = new QGroupBox(QStringLiteral(" Paramètres "), Contenu());
    gbParametres->setObjectName(QStringLiteral("gbParametres"));
    cbTypeChamp = new QComboBox(gbParametres);
    cbTypeChamp->setObjectName(QStringLiteral("cbTypeChamp"));
    cbTypeChamp->addItems(kTypes);
    zNomChamp = new QLineEdit(gbParametres);
    zNomChamp->setObjectName(QStringLiteral("zNomChamp"));
    auto* forme = new QFormLayout(gbParametres);
    forme->addRow(QStringLiteral("Type : "), cbTypeChamp);
    forme->addRow(QStringLiteral("Nom :"), zNomChamp);

    auto* information = new QGroupBox(QStringLiteral(" Information "), Contenu());
    auto* note = new QLabel(
        QStringLiteral("* Les champs libres 1 à 10 sont simple hauteur et sont limité à 50 "
                       "caractères\r\n\r\n* Les champs libres 11 à 15 sont doubles hauteurs et "
                       "acceptent jusqu'à 180 caractères"),
        information);
    note->setWordWrap(true);
    auto* li = new QVBoxLayout(information);
    li->addWidget(note);

    auto* droite = new QVBoxLayout;
    droite->addWidget(gbParametres);
    droite->addWidget(information);
    droite->addStretch(1);
    auto* l = new QHBoxLayout(Contenu());
    l->addWidget(liste, 1);
    l->addLayout(droite, 1);

    // Connected last, once every widget the slots touch exists.
    connect(lstChamps, &QListWidget::currentRowChanged, this, &TfOptChampsSupp::ligneCliquee);
    connect(cbTypeChamp, &QComboBox::currentIndexChanged, this, &TfOptChampsSupp::typeChoisi);
    connect(zNomChamp, &QLineEdit::textChanged, this, &TfOptChampsSupp::nomSaisi);
}

void TfOptChampsSupp::FormShow() {
    TfOptGenericForm::FormShow();
    // Blocks the slots while the rows are refilled; m_courante at -1 means no row's editors get
    // stored.
    m_remplissage = true;
    m_courante = -1;
    gbParametres->setEnabled(false);
    const auto& champs = m_contexte.GlobaleOption().ChampsLibres;
    lstChamps->clear();
    for (int i = 0; i < NombreChamps; ++i) {
        m_champs[i] = champs[i];
        // The types as stored, which typeChoisi compares against until the next successful
        // Valider.
        m_typesStockes[i] = champs[i].valeur;
        auto* ligne = new QListWidgetItem(lstChamps);
        // UserRole holds the field's index; majLigne relies on the row index being equal to it.
        ligne->setData(Qt::UserRole, i);
        majLigne(i);
    }
    // No row is selected and the parameters stay disabled until the user picks a row.
    lstChamps->setCurrentRow(-1);
    m_remplissage = false;
    SetModifie(false);
}

void TfOptChampsSupp::majLigne(int ligne) {
    QListWidgetItem* l = lstChamps->item(ligne);
    if (!l)
        return;
    // Row 0 is field 1.
    l->setText(TexteLigne(ligne + 1, m_champs[ligne].libelle));
    l->setIcon(style()->standardIcon(imageType(m_champs[ligne].valeur)));
}

void TfOptChampsSupp::stockerLigne() {
    if (m_courante < 0)
        return;
    // The combo index is the type; it is -1 when the combo is blank.
    m_champs[m_courante].valeur = cbTypeChamp->currentIndex();
    // simplified trims the name and folds each inner run of blanks into one.
    m_champs[m_courante].libelle = zNomChamp->text().simplified();
    majLigne(m_courante);
}

void TfOptChampsSupp::ligneCliquee(int ligne) {
    if (ligne < 0 || ligne >= NombreChamps || m_remplissage)
        return;
    gbParametres->setEnabled(true);
    // The editors still hold the previous row's values, so they are stored into that row before
    // m_courante moves.
    stockerLigne();
    m_remplissage = true;
    const TChampLibre& champ = m_champs[ligne];
    // A stored type outside the list leaves the combo blank.
    cbTypeChamp->setCurrentIndex(champ.valeur >= 0 && champ.valeur < kTypes.size() ? champ.valeur
                                                                                   : -1);
    // A name stored longer than the field's limit is shown whole, never cut.
    const int limite = ligne < kChampsSimples ? 50 : 180;
    // Example: a stored 60-character name on row 2 raises that editor's limit to 60.
    zNomChamp->setMaxLength(std::max(limite, static_cast<int>(champ.libelle.size())));
    zNomChamp->setText(champ.libelle);
    // Set after the texts, so the signals they raised were ignored instead of being written into
    // the new row.
    m_courante = ligne;
    m_remplissage = false;
}

// The type of a field already in use changes what the patient records' values are read as:
// the user confirms it.
void TfOptChampsSupp::typeChoisi(int type) {
    if (m_remplissage || m_courante < 0 || type < 0)
        return;
    TChampLibre& champ = m_champs[m_courante];
    const int stocke = m_typesStockes[m_courante];
    // Asks only for a field stored with a type, when the choice differs from that type and the
    // field still has it; once a change is accepted, later choices on that field are not
    // questioned. Example: stored Texte (1), Date (3) chosen: the question names « Texte » and «
    // Date ».
    if (stocke != 0 && type != stocke && champ.valeur == stocke) {
        const QString question =
            QStringLiteral("Le champ libre n° %1 est déjà utilisé comme champ « %2 » : les "
                           "valeurs saisies dans les dossiers patients sont conservées, mais "
                           "seront lues comme « %3 ».\r\nVoulez-vous changer son type ?")
                .arg(m_courante + 1)
                .arg(nomType(stocke), nomType(type));
        if (MessageApp(this, question, TitreApp, MsgFlag::OuiNon | MsgFlag::Question) !=
            MsgResultat::Oui) {
            // Puts the combo back on the kept type without re-entering this slot.
            m_remplissage = true;
            cbTypeChamp->setCurrentIndex(champ.valeur);
            m_remplissage = false;
            return;
        }
    }
    champ.valeur = type;
    majLigne(m_courante);
    SetModifie(true);
}

void TfOptChampsSupp::nomSaisi() {
    if (m_remplissage || m_courante < 0)
        return;
    // Each keystroke stores both the type and the name of the current row.
    stockerLigne();
    SetModifie(true);
}

void TfOptChampsSupp::sauver() {
    TCGlobaleOption& options = m_contexte.GlobaleOption();
    for (int i = 0; i < NombreChamps; ++i) {
        // Field i is the option CHAMP_LIBRE_i, with i counted from 0.
        const QString mnemonique = QStringLiteral("CHAMP_LIBRE_") + QString::number(i);
        const TChampLibre& champ = m_champs[i];
        TCOptionItem* option = nullptr;
        if (options.Find(mnemonique, option)) {
            // An option already stored (code_param_medecin > 0) with the same type and name is not
            // written again.
            if (option->code_param_medecin > 0 && option->valeur_num == champ.valeur &&
                option->valeur_chaine == champ.libelle)
                continue;
            option->valeur_num = champ.valeur;
            option->valeur_chaine = champ.libelle;
            Exiger(option->Sauver(false));
        } else {
            // A missing option is created with the field's name and type, and must come back
            // stored with a code.
            option = options.Ajouter(mnemonique, champ.libelle, false, champ.valeur);
            Exiger(option && option->code_param_medecin > 0);
        }
    }
}

void TfOptChampsSupp::Valider() {
    // Takes in what the editors still hold for the current row.
    stockerLigne();
    const bool reussi = ExecuterUnite(
        m_contexte.Connexion(), kLieu, kLieu,
        QStringLiteral("Une erreur s'est produite à la validation des données.\r\nErr : "), true,
        [this] { sauver(); });
    // On failure, the context keeps its former values.
    if (!reussi) {
        EchecValider();
        return;
    }
    auto& champs = m_contexte.GlobaleOption().ChampsLibres;
    for (int i = 0; i < NombreChamps; ++i) {
        champs[i] = m_champs[i];
        // The new types become the stored ones for the warning in typeChoisi.
        m_typesStockes[i] = m_champs[i].valeur;
    }
    SetModifie(false);
}
