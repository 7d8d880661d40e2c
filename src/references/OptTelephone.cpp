/*
 * Lets the user edit the telephone types and choose the default type for each numbered position of
 * the patient and correspondent records. remplir copies the cached types into m_types, which owns
 * them; each tree row holds a raw pointer to its copy, and each combo entry carries a type code as
 * its data. Edits change only those copies and set the modified flag. Valider writes the types and
 * the defaults in two separate units and, on success, empties the cache and rebuilds the page from
 * it. FormShow loads only once, so later shows keep what is on screen but clear the modified flag.
 */
#include "references/OptTelephone.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CTablesReferences.h"
#include "settings/COption.h"
#include "ui/Liaisons.h"
#include "ui/OutilsEcran.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Serves as the location of every error report here and as the name of the first unit in Valider.
const QString kLieu = QStringLiteral("TfOptTelephone.Valider");
// Longest label accepted when typed; the label written to the table is also cut to this length.
constexpr int kLongueurLibelle = 50;

// A label typed in the multi-line input: one line, blanks compacted.
QString libelleSaisi(const QString& texte) {
    // simplified trims both ends and turns each run of whitespace, line breaks included, into one
    // space: " Fixe\r\n  bureau " becomes "Fixe bureau".
    return texte.simplified();
}
} // namespace

TfOptTelephone::TfOptTelephone(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptTelephone"));
    setWindowTitle(QStringLiteral("Paramétrage des Types de Téléphones"));
    SetTag(13);
    construire();
}

void TfOptTelephone::construire() {
    auto* types = new QGroupBox(QStringLiteral(" Liste des Types de Téléphones "), Contenu());
    lvTypeTel = new QTreeWidget(types);
    lvTypeTel->setObjectName(QStringLiteral("lvTypeTel"));
    lvTypeTel->setHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Code")});
    lvTypeTel->setRootIsDecorated(false);
    lvTypeTel->setAllColumnsShowFocus(true);
    lvTypeTel->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvTypeTel->header()->setStretchLastSection(false);
    bAjouter = BoutonNomme(types, QStringLiteral("bAjouter"), QStringLiteral("&Ajouter"));
    bModifier = BoutonNomme(types, QStringLiteral("bModifier"), QStringLiteral("&Modifier"));
    bStatus = BoutonNomme(types, QStringLiteral("bStatus"), QStringLiteral("&Status"));
    bMonter = BoutonNomme(types, QStringLiteral("bMonter"), QStringLiteral("Monter"));
    bDescendre = BoutonNomme(types, QStringLiteral("bDescendre"), QStringLiteral("Descendre"));
    bMonter->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bDescendre->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* boutons = new QVBoxLayout;
    for (QPushButton* b : {bAjouter, bModifier, bStatus, bMonter, bDescendre})
        boutons->addWidget(b);
    boutons->addStretch(1);
    auto* lt = new QHBoxLayout(types);
    lt->addWidget(lvTypeTel, 1);
    lt->addLayout(boutons);

    // Builds one box of NombrePositions combos named by prefix and 1-based position, e.g.
    // "cbDefPatient1", and binds each combo to its slot of valeurs through a pointer into that
    // array, so the array must outlive the combo.
    const auto groupe = [this](const QString& titre, const QString& prefixe,
                               std::array<QComboBox*, NombrePositions>& listes,
                               std::array<int, NombrePositions>& valeurs) {
        auto* g = new QGroupBox(titre, Contenu());
        auto* grille = new QGridLayout(g);
        for (int n = 0; n < NombrePositions; ++n) {
            auto* c = new QComboBox(g);
            c->setObjectName(prefixe + QString::number(n + 1));
            c->setMinimumWidth(130);
            auto* etiquette = new QLabel(QStringLiteral("Position %1 : ").arg(n + 1), g);
            etiquette->setBuddy(c);
            grille->addWidget(etiquette, n, 0);
            grille->addWidget(c, n, 1);
            listes[n] = c;
            int* valeur = &valeurs[n];
            Liaisons().lier(
                c, [valeur] { return *valeur; }, [valeur](int v) { *valeur = v; });
        }
        grille->setColumnStretch(1, 1);
        return g;
    };
    auto* defauts = new QVBoxLayout;
    defauts->addWidget(groupe(QStringLiteral(" Valeur par défaut - Signalétique Patient "),
                              QStringLiteral("cbDefPatient"), cbDefPatient, m_defautsPatient));
    defauts->addWidget(groupe(QStringLiteral(" Valeur par défaut - Signalétique Correspondant  "),
                              QStringLiteral("cbDefCor"), cbDefCor, m_defautsCorrespondant));
    defauts->addStretch(1);
    auto* l = new QHBoxLayout(Contenu());
    l->addWidget(types, 3);
    l->addLayout(defauts, 2);

    connect(bAjouter, &QPushButton::clicked, this, &TfOptTelephone::ajouter);
    connect(bModifier, &QPushButton::clicked, this, &TfOptTelephone::modifier);
    connect(bStatus, &QPushButton::clicked, this, &TfOptTelephone::basculerEtat);
    connect(bMonter, &QPushButton::clicked, this, [this] { deplacer(true); });
    connect(bDescendre, &QPushButton::clicked, this, [this] { deplacer(false); });
}

void TfOptTelephone::FormShow() {
    TfOptGenericForm::FormShow();
    // Loading only on the first show keeps unsaved edits when the page is shown again.
    if (!m_charge) {
        remplir();
        m_charge = true;
    }
    SetModifie(false);
}

TCReferenceItem* TfOptTelephone::itemDe(const QTreeWidgetItem* ligne) const {
    // A null row gives null; rows are filled only through remplirLigne, so each one carries a
    // pointer.
    return ligne ? ligne->data(0, Qt::UserRole).value<TCReferenceItem*>() : nullptr;
}

void TfOptTelephone::remplirLigne(QTreeWidgetItem* ligne, const TCReferenceItem& item) {
    // The pointer is to an item owned by m_types; the const_cast lets itemDe return it mutable. It
    // stays valid until remplir clears m_types, which happens only after the tree is cleared.
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<TCReferenceItem*>(&item)));
    ligne->setText(0, item.libelle);
    // Types not yet stored have no positive code and show an empty code cell.
    ligne->setText(1, item.code > 0 ? QString::number(item.code) : QString());
    ligne->setIcon(0, style()->standardIcon(item.EstInactif() ? QStyle::SP_DialogCancelButton
                                                              : QStyle::SP_DialogApplyButton));
    ligne->setToolTip(0, item.EstInactif() ? QStringLiteral("Inactif") : QStringLiteral("Actif"));
}

// The cached types (copies: what is not saved stays out of the cache) and the default type of
// each position.
void TfOptTelephone::remplir() {
    // The tree and combos are cleared before m_types so that no row keeps a pointer to a freed
    // item.
    lvTypeTel->clear();
    for (QComboBox* c : cbDefPatient)
        c->clear();
    for (QComboBox* c : cbDefCor)
        c->clear();
    m_types.clear();
    TCReferences& references = m_contexte.References();
    const int n = references.NbTypesTelephone();
    for (int i = 0; i < n; ++i) {
        // Each type is copied, so edits stay out of the cache until Valider reloads it.
        m_types.push_back(std::make_unique<TCReferenceItem>(*references.TypeTelephone(i)));
        const TCReferenceItem& type = *m_types.back();
        remplirLigne(new QTreeWidgetItem(lvTypeTel), type);
        for (QComboBox* c : cbDefPatient)
            c->addItem(type.libelle, type.code);
        for (QComboBox* c : cbDefCor)
            c->addItem(type.libelle, type.code);
    }
    TCGlobaleOption& options = m_contexte.GlobaleOption();
    for (int p = 0; p < NombrePositions; ++p) {
        const TCReferenceItem* patient = options.TypeTelephonePatient(p);
        const TCReferenceItem* correspondant = options.TypeTelephoneCorrespondant(p);
        // A position whose option names no type gets code 0.
        m_defautsPatient[p] = patient ? patient->code : 0;
        m_defautsCorrespondant[p] = correspondant ? correspondant->code : 0;
    }
    // Called after the arrays are filled, since the bindings read the values through the getters
    // given in construire.
    Liaisons().afficher();
}

// Only the label typed is checked: the types stored with one label stay as they are.
bool TfOptTelephone::libelleAccepte(const QString& libelle, const TCReferenceItem* item) {
    if (libelle.size() > kLongueurLibelle) {
        MessageApp(this, QStringLiteral("Ce nouveau libellé est trop long !!"), TitreApp,
                   MsgFlag::Ok);
        return false;
    }
    // Only the first clash asks the user, and their answer is returned. The stored label is
    // trimmed and case is ignored, so a typed "Fixe" clashes with a stored " fixe ".
    for (const auto& autre : m_types)
        if (autre.get() != item &&
            autre->libelle.trimmed().compare(libelle, Qt::CaseInsensitive) == 0)
            return MessageApp(this,
                              QStringLiteral("Le type de téléphone « ") + libelle +
                                  QStringLiteral(" » existe déjà.\r\nGarder ce libellé ?"),
                              TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui;
    return true;
}

void TfOptTelephone::ajouter() {
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Type de Téléphone"), QStringLiteral("Entrez le nouveau libellé"),
                resultat, texte);
    const QString libelle = libelleSaisi(texte);
    // Any result other than 1 from SaisirTexte, or a label empty after compacting, leaves the list
    // unchanged.
    if (resultat != 1 || libelle.isEmpty())
        return;
    if (!libelleAccepte(libelle, nullptr))
        return;
    // The new type is not added to the default combos; it becomes selectable there once Valider
    // rebuilds the page.
    m_types.push_back(std::make_unique<TCReferenceItem>(0, libelle, 0));
    auto* ligne = new QTreeWidgetItem(lvTypeTel);
    remplirLigne(ligne, *m_types.back());
    lvTypeTel->setCurrentItem(ligne);
    SetModifie(true);
}

// A rename marks the page modified: leaving the page then offers to save it.
void TfOptTelephone::modifier() {
    QTreeWidgetItem* ligne = lvTypeTel->currentItem();
    TCReferenceItem* item = itemDe(ligne);
    if (!item)
        return;
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Libellé d'un Type de Téléphone"),
                QStringLiteral("Entrez le nouveau libellé à utiliser pour ce type de "
                               "téléphone.\r\nATTENTION : tous les dossiers faisant référence à "
                               "ce libellé utiliserons la nouvelle valeur."),
                resultat, texte, true, false, true, item->libelle);
    const QString libelle = libelleSaisi(texte);
    // An unchanged label returns without marking the page modified.
    if (resultat != 1 || libelle.isEmpty() || libelle == item->libelle)
        return;
    if (!libelleAccepte(libelle, item))
        return;
    item->libelle = libelle;
    remplirLigne(ligne, *item);
    // The default lists show the stored types under their labels as typed.
    for (const auto& listes : {cbDefPatient, cbDefCor})
        for (QComboBox* c : listes) {
            // Types not yet stored have no entry in the combos, so they are skipped.
            const int i = item->code > 0 ? c->findData(item->code) : -1;
            if (i >= 0)
                c->setItemText(i, libelle);
        }
    SetModifie(true);
}

void TfOptTelephone::basculerEtat() {
    QTreeWidgetItem* ligne = lvTypeTel->currentItem();
    TCReferenceItem* item = itemDe(ligne);
    // The button acts only on a current row that is also selected.
    if (!item || !ligne->isSelected()) {
        MessageApp(this, QStringLiteral("Vous devez sélectionner un élément"), TitreApp,
                   MsgFlag::Ok);
        return;
    }
    SetModifie(true);
    // Switches inactif between 0 and -1; remplirLigne then refreshes the icon and tooltip.
    item->inactif = item->EstInactif() ? 0 : -1;
    remplirLigne(ligne, *item);
}

void TfOptTelephone::deplacer(bool monter) {
    // The page is marked modified only when the row actually moved.
    if (monter ? MonterElement(lvTypeTel) : DescendreElement(lvTypeTel))
        SetModifie(true);
}

// Every type in the order of the rows; a stored type whose label, position and state are those
// of its row is not written again.
void TfOptTelephone::sauverTypes() {
    const TTableReference& t = *CatalogueReferences::Trouver(CatalogueReferences::TypeTelephone);
    TCTRef_Generic mapping(m_contexte.Connexion(), t.table, t.cle, t.libelle);
    for (int i = 0; i < lvTypeTel->topLevelItemCount(); ++i) {
        TCReferenceItem* item = itemDe(lvTypeTel->topLevelItem(i));
        // Positions are 1-based, and ordre is set before the Modifie check so that a moved row
        // counts as changed.
        item->ordre = i + 1;
        if (item->code > 0 && !item->Modifie())
            continue;
        // A code that is not positive means the row is written as a new record.
        const bool nouveau = item->code <= 0;
        const bool ecrit = mapping.Enregistrer(
            item->code, m_garde, QStringLiteral("lib_type_telephone, ordre , inactif"), [&](bool) {
                mapping.FieldByName(t.libelle).SetAsString(item->libelle.left(kLongueurLibelle));
                mapping.FieldByName(QStringLiteral("ordre")).SetAsInteger(item->ordre);
                mapping.FieldByName(QStringLiteral("inactif")).SetAsInteger(item->inactif);
            });
        // A failed row is reported and the loop goes on with the following rows.
        if (!ecrit)
            ErreurApp(this,
                      nouveau ? QStringLiteral("Une erreur est survenue pendant la sauvegarde "
                                               "d'un des nouveaux libellés.")
                              : QStringLiteral("Une erreur est survenue pendant la sauvegarde "
                                               "d'un des libellés."),
                      kLieu);
    }
}

void TfOptTelephone::sauverDefauts() {
    TCGlobaleOption& options = m_contexte.GlobaleOption();
    const auto sauver = [&options](const QString& prefixe,
                                   const std::array<QComboBox*, NombrePositions>& listes) {
        for (int n = 0; n < NombrePositions; ++n) {
            // A combo with nothing selected leaves its option as it is.
            if (listes[n]->currentIndex() < 0)
                continue;
            const int code = listes[n]->currentData().toInt();
            // The option name is the prefix plus the 1-based position, e.g. "TypeTelPat" and
            // position index 0 give "TypeTelPat1".
            TCOptionItem* option = options.GetOption(prefixe + QString::number(n + 1));
            // An option already stored with the same value is not written again; any other is set
            // and saved, with Exiger applied to the result.
            if (option->code_param_medecin > 0 && option->valeur_num == code)
                continue;
            option->valeur_num = code;
            Exiger(option->Sauver(false));
        }
    };
    sauver(QStringLiteral("TypeTelPat"), cbDefPatient);
    sauver(QStringLiteral("TypeTelCor"), cbDefCor);
}

// Both parts are written, each in its unit. After a failure the page keeps what was typed;
// after success the cache is emptied and everything is shown again as stored.
void TfOptTelephone::Valider() {
    TCConnexion& cnx = m_contexte.Connexion();
    // The first unit writes the types in row order.
    const bool types = ExecuterUnite(
        cnx, kLieu, kLieu,
        QStringLiteral("Erreur lors de la validation des libellé de type de téléphone.\r\nErr : "),
        true, [this] { sauverTypes(); });
    // Runs between the two units.
    Liaisons().ecrire();
    // The second unit runs even when the first failed, so both errors can be reported before
    // EchecValider.
    const bool defauts = ExecuterUnite(
        cnx, QStringLiteral("TfOptTelephone.Valider_p2"), kLieu,
        QStringLiteral("Erreur lors de la sauvegarde des type de téléphone par défaut.\r\n"
                       "Détails : "),
        true, [this] { sauverDefauts(); });
    if (!types || !defauts) {
        EchecValider();
        return;
    }
    // Emptying the cache makes remplir read the types as stored, new codes included, and add the
    // new types to the combos.
    m_contexte.References().ViderTypesTelephone();
    remplir();
    SetModifie(false);
}
