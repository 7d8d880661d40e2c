/*
 * Edits a list of acts keys in a tree with one row per key and an edit group for the selected row.
 * Each row keeps a pointer to its key in `RoleCle`, and `m_ligne` is the row whose values are in
 * the fields. Those fields go back into the key through `copierChamps`: when the row loses the
 * selection, when "App&liquer" is pressed, or when the page calls `ValiderEdition`. Every change
 * sets `Change` and emits `changement`, which the embedding page uses to know the list must be
 * saved.
 */
#include "accounting/cCleActe.h"

#include "accounting/CRecette.h"
#include "core/Messages.h"
#include "ui/OutilsEcran.h"
#include "ui/WrkGraphics.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Holds the key pointer as a `quintptr`. The row does not own the key, which belongs to the list
// given to `Remplir`.
constexpr int RoleCle = Qt::UserRole;
constexpr int RoleImage = Qt::UserRole + 1;

// A label kept as it was is never questioned: keys stored with one label stay as they are.
bool libelleChange(const TCCleActe& cle, const QString& libelle) {
    // Compares without surrounding blanks and ignoring case, so "Consultation " and "consultation"
    // count as unchanged.
    return cle.libelle.trimmed().compare(libelle.trimmed(), Qt::CaseInsensitive) != 0;
}

// A field left as shown keeps the stored value as it is (more decimals than the field shows, or
// a value the field would refuse); a changed one must be a valid decimal.
bool lireDecimal(const QLineEdit* champ, const QString& nom, double ancienne, double& valeur,
                 QString& erreur) {
    // The field is compared with the stored value formatted as the field shows it, so an untouched
    // field never goes through the parser.
    if (champ->text().trimmed() == DecimalFr::Saisie(ancienne)) {
        valeur = ancienne;
        return true;
    }
    // Otherwise the typed text must parse, and on failure the error text comes back for the caller
    // to show.
    return DecimalFr::Lire(champ->text(), nom, valeur, erreur);
}

// Builds a named field limited to the given length.
QLineEdit* champ(QWidget* parent, const char* nom, int longueur) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setMaxLength(longueur);
    return e;
}
} // namespace

// Takes the shared check images (1 for active, 0 for inactive) when the graphics instance exists,
// otherwise the style's apply and cancel icons.
QIcon IconeEtat(bool actif) {
    if (TfWrkGraphics* graphiques = TfWrkGraphics::instance())
        return graphiques->ImagesCoches().value(actif ? 1 : 0);
    return QApplication::style()->standardIcon(actif ? QStyle::SP_DialogApplyButton
                                                     : QStyle::SP_DialogCancelButton);
}

TccCleActe::TccCleActe(QWidget* proprietaire) : QFrame(proprietaire) {
    setObjectName(QStringLiteral("ccCleActe"));
    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);

    lvCle = new QTreeWidget(this);
    lvCle->setObjectName(QStringLiteral("lvCle"));
    lvCle->setAccessibleName(QStringLiteral("Liste des Clés"));
    lvCle->setRootIsDecorated(false);
    lvCle->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCle->setHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Indice"),
                            QStringLiteral("Pourcentage"), QStringLiteral("Base calcul")});
    lvCle->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvCle->header()->setStretchLastSection(false);
    // The three numeric columns fit their content, while the label column takes the rest.
    for (int c = 1; c < 4; ++c)
        lvCle->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    colonne->addWidget(lvCle, 1);

    auto* boutons = new QHBoxLayout();
    bAjouter = BoutonNomme(this, QStringLiteral("bAjouter"), QStringLiteral("A&jouter"));
    bSupprimer = BoutonNomme(this, QStringLiteral("bSupprimer"), QStringLiteral("&Supprimer"));
    boutons->addWidget(bAjouter);
    boutons->addWidget(bSupprimer);
    boutons->addStretch(1);
    colonne->addLayout(boutons);

    gbEdition = new QGroupBox(QStringLiteral(" Edition "), this);
    gbEdition->setObjectName(QStringLiteral("gbEdition"));
    auto* forme = new QFormLayout(gbEdition);
    eLibelle = champ(gbEdition, "eLibelle", 50);
    eIndice = champ(gbEdition, "eIndice", 40);
    ePourcentage = champ(gbEdition, "ePourcentage", 40);
    eBaseCalcul = champ(gbEdition, "eBaseCalcul", 40);
    forme->addRow(QStringLiteral("Libellé :"), eLibelle);
    forme->addRow(QStringLiteral("Indice :"), eIndice);
    forme->addRow(QStringLiteral("Pourcentage :"), ePourcentage);
    forme->addRow(QStringLiteral("Base calcul :"), eBaseCalcul);
    auto* boutonsEdition = new QHBoxLayout();
    bApplyChange =
        BoutonNomme(gbEdition, QStringLiteral("bApplyChange"), QStringLiteral("App&liquer"));
    bCancelChange =
        BoutonNomme(gbEdition, QStringLiteral("bCancelChange"), QStringLiteral("Annule&r"));
    boutonsEdition->addStretch(1);
    boutonsEdition->addWidget(bApplyChange);
    boutonsEdition->addWidget(bCancelChange);
    forme->addRow(boutonsEdition);
    // The group is hidden until a row is selected.
    gbEdition->hide();
    colonne->addWidget(gbEdition);

    connect(bAjouter, &QPushButton::clicked, this, &TccCleActe::bAjouterClick);
    connect(bSupprimer, &QPushButton::clicked, this, &TccCleActe::bSupprimerClick);
    connect(lvCle, &QTreeWidget::itemSelectionChanged, this, &TccCleActe::lvCleSelectItem);
    connect(lvCle, &QTreeWidget::itemDoubleClicked, this, &TccCleActe::lvCleDblClick);
    connect(bApplyChange, &QPushButton::clicked, this, &TccCleActe::bApplyChangeClick);
    connect(bCancelChange, &QPushButton::clicked, this, &TccCleActe::bCancelChangeClick);
    // `textEdited` fires only on typing, so `afficherChamps` filling the fields does not emit
    // `changement`.
    for (QLineEdit* e : {eLibelle, eIndice, ePourcentage, eBaseCalcul})
        connect(e, &QLineEdit::textEdited, this, &TccCleActe::changement);
}

void TccCleActe::Remplir(TCClesActes* cles) {
    m_cles = cles;
    // The edited row is dropped before the rows are deleted, so no pointer to a deleted row
    // remains.
    m_ligne = nullptr;
    {
        // Without the blocker, clearing would run `lvCleSelectItem` and copy fields into a key
        // whose row is going away. A null list leaves the tree empty.
        const QSignalBlocker bloque(lvCle);
        lvCle->clear();
        for (int i = 0; cles && i < cles->Count(); ++i)
            ajouterLigne(cles->Item(i));
    }
    gbEdition->hide();
    Change = false;
}

TCCleActe* TccCleActe::cle(const QTreeWidgetItem* ligne) const {
    // Turns the stored integer back into the key pointer; a null row gives null.
    return ligne ? reinterpret_cast<TCCleActe*>(ligne->data(0, RoleCle).value<quintptr>())
                 : nullptr;
}

QTreeWidgetItem* TccCleActe::ajouterLigne(TCCleActe* cle) {
    auto* ligne = new QTreeWidgetItem(lvCle);
    ligne->setData(0, RoleCle, QVariant::fromValue(reinterpret_cast<quintptr>(cle)));
    // Numeric columns are right-aligned.
    for (int c = 1; c < 4; ++c)
        ligne->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    afficherLigne(ligne);
    return ligne;
}

void TccCleActe::afficherLigne(QTreeWidgetItem* ligne) {
    const TCCleActe& c = *cle(ligne);
    ligne->setText(0, c.libelle);
    ligne->setText(1, DecimalFr::Colonne(c.indice));
    ligne->setText(2, DecimalFr::Colonne(c.pourcentage));
    ligne->setText(3, DecimalFr::Colonne(c.base_calcul));
    // A key is shown inactive only when `inactif` is -1.
    const bool actif = c.inactif != -1;
    ligne->setData(0, RoleImage, actif ? ImageActive : ImageInactive);
    ligne->setIcon(0, IconeEtat(actif));
}

void TccCleActe::afficherChamps(const TCCleActe& c) {
    eLibelle->setText(c.libelle);
    eIndice->setText(DecimalFr::Saisie(c.indice));
    ePourcentage->setText(DecimalFr::Saisie(c.pourcentage));
    eBaseCalcul->setText(DecimalFr::Saisie(c.base_calcul));
}

// A label typed that another key already has is only a warning: the user may keep it.
bool TccCleActe::libelleAccepte(const TCCleActe& c) {
    // An unchanged label skips the duplicate check, so keys stored with the same label do not
    // raise a warning.
    if (!libelleChange(c, eLibelle->text()))
        return true;
    // `LibelleEnDouble` returns a message about the other key that has this label, or an empty
    // string when there is none.
    const QString doublon = m_cles->LibelleEnDouble(&c, eLibelle->text());
    return doublon.isEmpty() ||
           MessageApp(this, doublon + QStringLiteral("\r\nGarder ce libellé ?"), TitreApp,
                      MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui;
}

bool TccCleActe::copierChamps(QTreeWidgetItem* ligne) {
    TCCleActe& c = *cle(ligne);
    // The values are read into locals, so the key stays untouched until every field has passed.
    double indice = 0, pourcentage = 0, base = 0;
    QString erreur;
    QLineEdit* fautif = nullptr;
    // Checks run in order (index, percentage, base, then label), and the first failure stops the
    // rest.
    if (!lireDecimal(eIndice, QStringLiteral("Indice"), c.indice, indice, erreur))
        fautif = eIndice;
    else if (!lireDecimal(ePourcentage, QStringLiteral("Pourcentage"), c.pourcentage, pourcentage,
                          erreur))
        fautif = ePourcentage;
    else if (!lireDecimal(eBaseCalcul, QStringLiteral("Base calcul"), c.base_calcul, base, erreur))
        fautif = eBaseCalcul;
    else if (!libelleAccepte(c))
        fautif = eLibelle;
    if (fautif) {
        // A refused label leaves `erreur` empty: the user has just answered the question, so no
        // second message appears.
        if (!erreur.isEmpty())
            MessageApp(this, erreur, TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        // The fields are not on screen when the page applies from another tab, so focus is only
        // moved when they are visible.
        if (fautif->isVisible())
            fautif->setFocus();
        return false;
    }
    // A label shown and left as it was stays as stored, blanks around it included.
    if (eLibelle->text().trimmed() != c.libelle.trimmed())
        c.libelle = eLibelle->text().trimmed();
    c.indice = indice;
    c.pourcentage = pourcentage;
    c.base_calcul = base;
    afficherLigne(ligne);
    return true;
}

void TccCleActe::bAjouterClick() {
    if (!m_cles)
        return;
    // New keys start active with index 1, percentage 100 and base 1.
    TCCleActe* c = m_cles->Ajouter(QStringLiteral("Nouvelle Clé"));
    c->indice = 1;
    c->pourcentage = 100;
    c->base_calcul = 1;
    c->inactif = 0;
    QTreeWidgetItem* ligne = ajouterLigne(c);
    // With single selection, making the row current also selects it. `lvCleSelectItem` then stores
    // the previously edited row and opens this one in the fields.
    lvCle->setCurrentItem(ligne);
    // The new key is named first.
    eLibelle->setFocus();
    eLibelle->selectAll();
    Q_EMIT changement();
}

void TccCleActe::lvCleSelectItem() {
    // Selecting a row marks the list changed even if nothing is edited.
    Change = true;
    const QList<QTreeWidgetItem*> choisies = lvCle->selectedItems();
    QTreeWidgetItem* choisie = choisies.isEmpty() ? nullptr : choisies.first();
    // The values are copied when the edited row loses the selection. If they are refused, the key
    // keeps its old values and the group closes anyway.
    if (m_ligne && m_ligne != choisie) {
        copierChamps(m_ligne);
        m_ligne = nullptr;
        gbEdition->hide();
    }
    // Reselecting the row already in the fields leaves what was typed in place.
    if (choisie && choisie != m_ligne) {
        afficherChamps(*cle(choisie));
        m_ligne = choisie;
        gbEdition->show();
    }
    Q_EMIT changement();
}

void TccCleActe::lvCleDblClick(QTreeWidgetItem* ligne) {
    if (!ligne)
        return;
    TCCleActe& c = *cle(ligne);
    // Switches the key between -1 (inactive) and 0.
    c.inactif = c.inactif == -1 ? 0 : -1;
    afficherLigne(ligne);
    Change = true;
    Q_EMIT changement();
}

void TccCleActe::bApplyChangeClick() {
    if (!m_ligne)
        return;
    // The list is marked changed even if the copy below is refused.
    Change = true;
    copierChamps(m_ligne);
    Q_EMIT changement();
}

bool TccCleActe::ValiderEdition() {
    // With no row being edited there is nothing to check.
    if (!m_ligne)
        return true;
    if (!copierChamps(m_ligne))
        return false;
    Change = true;
    return true;
}

void TccCleActe::bCancelChangeClick() {
    // Puts the key's stored values back into the fields, dropping what was typed.
    if (m_ligne)
        afficherChamps(*cle(m_ligne));
}

void TccCleActe::bSupprimerClick() {
    QTreeWidgetItem* ligne = lvCle->currentItem();
    if (!ligne || !ligne->isSelected() || !m_cles)
        return;
    TCCleActe* c = cle(ligne);
    // A key with a code of 1 or more is already saved and can only be made inactive.
    if (c->code >= 1) {
        MessageApp(this,
                   QStringLiteral("Désolé ! Il est impossible de supprimer une clé validée.\r\n"
                                  "Vous pouvez seulement la désactiver (double-clic sur l'item)"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // The key goes without its fields being copied into it.
    if (m_ligne == ligne) {
        m_ligne = nullptr;
        gbEdition->hide();
    }
    {
        // Deleting the selected row would otherwise run `lvCleSelectItem`.
        const QSignalBlocker bloque(lvCle);
        delete ligne;
        lvCle->clearSelection();
    }
    // The key leaves the list only after its row is gone, so no row still holds its pointer.
    m_cles->Retirer(c);
}
