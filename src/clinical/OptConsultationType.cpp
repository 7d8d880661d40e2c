/*
 * Edits the consultation types of a group and the tasks linked to each. The group selector loads
 * the group's types through Charger and Afficher; picking a row makes that type current, loads its
 * tasks once and shows them through afficherScript. In this file, only adding or removing a task
 * sets the page's modified flag, and confirmerTypeCourant settles it before another type or group
 * replaces the current one; creating, renaming and deleting a type are written at once. List and
 * tree rows carry the address of the object they show, and the objects themselves are held by
 * Donnees().Types and its types. m_remplissage is set around each change the code makes to the
 * list, so that choisirType and changerGroupe ignore the signals it raises.
 */
#include "clinical/OptConsultationType.h"

#include "clinical/SelTache.h"
#include "core/Messages.h"
#include "ui/OutilsEcran.h"
#include "ui/caGroupeSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by the handlers that need a current or selected type: adding a task, removing a task and
// deleting a type.
const QString kSelectionType = QStringLiteral("Vous devez sélectionner une consultation type.");

// Reads back an address stored by donnee. The row does not own the object, so the object must
// outlive the row that holds its address.
template <class T> T* pointeur(const QVariant& v) {
    return reinterpret_cast<T*>(v.value<quintptr>());
}
template <class T> QVariant donnee(T* p) {
    return QVariant::fromValue(reinterpret_cast<quintptr>(p));
}
} // namespace

TfOptContultationType::TfOptContultationType(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCDefinitionTypesConsultation>(contexte, proprietaire) {
    setObjectName(QStringLiteral("fOptContultationType"));
    setWindowTitle(QStringLiteral("Contultations Types"));
    construire();
}

void TfOptContultationType::construire() {
    cGroupeSelect = new TccGroupeSelect(Contexte(), Contenu());
    cGroupeSelect->setObjectName(QStringLiteral("cGroupeSelect"));

    gbConsult = new QGroupBox(QStringLiteral(" Consultations Types "), Contenu());
    gbConsult->setObjectName(QStringLiteral("gbConsult"));
    lstConsult = new QListWidget(gbConsult);
    lstConsult->setObjectName(QStringLiteral("lstConsult"));
    lblCode = new QLabel(gbConsult);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    bAjouterCsType =
        BoutonNomme(gbConsult, QStringLiteral("bAjouterCsType"), QStringLiteral("&Ajouter"));
    bSuppCsType =
        BoutonNomme(gbConsult, QStringLiteral("bSuppCsType"), QStringLiteral("&Supprimer"));
    bRenameCsType =
        BoutonNomme(gbConsult, QStringLiteral("bRenameCsType"), QStringLiteral("&Modifier"));
    auto* boutonsTypes = new QHBoxLayout;
    boutonsTypes->addWidget(lblCode, 1);
    for (QPushButton* b : {bAjouterCsType, bSuppCsType, bRenameCsType})
        boutonsTypes->addWidget(b);
    auto* lc = new QVBoxLayout(gbConsult);
    lc->addWidget(lstConsult, 1);
    lc->addLayout(boutonsTypes);

    gbScript = new QGroupBox(QStringLiteral(" Tâches Liées "), Contenu());
    gbScript->setObjectName(QStringLiteral("gbScript"));
    lvScript = new QTreeWidget(gbScript);
    lvScript->setObjectName(QStringLiteral("lvScript"));
    lvScript->setHeaderLabels({QStringLiteral("Elément")});
    lvScript->setRootIsDecorated(false);
    lvScript->setUniformRowHeights(true);
    bAjouterTache =
        BoutonNomme(gbScript, QStringLiteral("bAjouterTache"), QStringLiteral("A&jouter"));
    BitBtn1 = BoutonNomme(gbScript, QStringLiteral("BitBtn1"), QStringLiteral("S&upprimer"));
    auto* boutonsTaches = new QHBoxLayout;
    boutonsTaches->addStretch(1);
    boutonsTaches->addWidget(bAjouterTache);
    boutonsTaches->addWidget(BitBtn1);
    auto* ls = new QVBoxLayout(gbScript);
    ls->addWidget(lvScript, 1);
    ls->addLayout(boutonsTaches);

    PnlConsultTypeEditor = new QGroupBox(QStringLiteral("Consultation type"), Contenu());
    PnlConsultTypeEditor->setObjectName(QStringLiteral("PnlConsultTypeEditor"));
    auto* etiquette =
        new QLabel(QStringLiteral("Intitulé de la consultation type"), PnlConsultTypeEditor);
    TxtConsultTypeLibelle = new QLineEdit(PnlConsultTypeEditor);
    TxtConsultTypeLibelle->setObjectName(QStringLiteral("TxtConsultTypeLibelle"));
    TxtConsultTypeLibelle->setMaxLength(TCType_Consultation::LongueurLibelle);
    etiquette->setBuddy(TxtConsultTypeLibelle);
    ChkConsultTypeOption1 = new QCheckBox(
        QStringLiteral("Détermine le changement de 'suivi par...'"), PnlConsultTypeEditor);
    ChkConsultTypeOption1->setObjectName(QStringLiteral("ChkConsultTypeOption1"));
    bOkEditeur =
        BoutonNomme(PnlConsultTypeEditor, QStringLiteral("bOkEditeur"), QStringLiteral("&Ok"));
    bAnnulerEditeur = BoutonNomme(PnlConsultTypeEditor, QStringLiteral("bAnnulerEditeur"),
                                  QStringLiteral("&Annuler"));
    auto* boutonsEditeur = new QHBoxLayout;
    boutonsEditeur->addStretch(1);
    boutonsEditeur->addWidget(bOkEditeur);
    boutonsEditeur->addWidget(bAnnulerEditeur);
    auto* le = new QVBoxLayout(PnlConsultTypeEditor);
    le->addWidget(etiquette);
    le->addWidget(TxtConsultTypeLibelle);
    le->addWidget(ChkConsultTypeOption1);
    le->addLayout(boutonsEditeur);
    PnlConsultTypeEditor->hide();

    auto* listes = new QHBoxLayout;
    listes->addWidget(gbConsult, 1);
    listes->addWidget(gbScript, 1);
    auto* l = new QVBoxLayout(Contenu());
    l->addWidget(cGroupeSelect);
    l->addLayout(listes, 1);
    l->addWidget(PnlConsultTypeEditor);

    // currentIndexChanged also fires while the selector is being filled, so changerGroupe checks
    // m_remplissage and m_groupePret before it acts.
    connect(cGroupeSelect->cbGroupe, &QComboBox::currentIndexChanged, this,
            &TfOptContultationType::changerGroupe);
    connect(lstConsult, &QListWidget::currentRowChanged, this, &TfOptContultationType::choisirType);
    connect(bAjouterTache, &QPushButton::clicked, this, &TfOptContultationType::bAjouterTacheClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfOptContultationType::BitBtn1Click);
    connect(bAjouterCsType, &QPushButton::clicked, this,
            &TfOptContultationType::bAjouterCsTypeClick);
    connect(bSuppCsType, &QPushButton::clicked, this, &TfOptContultationType::bSuppCsTypeClick);
    connect(bRenameCsType, &QPushButton::clicked, this, &TfOptContultationType::bRenameCsTypeClick);
    connect(bOkEditeur, &QPushButton::clicked, this, &TfOptContultationType::bOkEditeurClick);
    connect(bAnnulerEditeur, &QPushButton::clicked, this,
            &TfOptContultationType::bAnnulerEditeurClick);
}

// Runs its body once. The selector is filled with m_remplissage set, so the index changes it
// raises do not load a group before the base page's FormShow runs.
void TfOptContultationType::FormShow() {
    if (m_groupePret)
        return;
    m_remplissage = true;
    cGroupeSelect->Initialiser(false);
    m_remplissage = false;
    m_groupePret = true;
    TfOptPage<TCDefinitionTypesConsultation>::FormShow();
}

bool TfOptContultationType::Charger(TCDefinitionTypesConsultation& donnees) {
    // A freshly loaded group has no row of a current type yet.
    m_indexCourant = -1;
    donnees.code_groupe = cGroupeSelect->GetGroupe();
    return donnees.Charger();
}

void TfOptContultationType::Afficher() {
    m_remplissage = true;
    lstConsult->clear();
    lvScript->clear();
    lblCode->clear();
    TCType_Consultations& types = Donnees().Types;
    for (int i = 0; i < types.Count(); ++i) {
        auto* ligne = new QListWidgetItem(types.Item(i)->libelle, lstConsult);
        ligne->setData(Qt::UserRole, donnee(types.Item(i)));
    }
    // Row -1 leaves no type selected, and m_remplissage keeps choisirType from reacting to the
    // clear and refill.
    lstConsult->setCurrentRow(-1);
    m_remplissage = false;
}

void TfOptContultationType::changerGroupe() {
    // Ignored while the list is being filled, before FormShow has finished, or when the selector
    // has no group (index -1).
    if (m_remplissage || !m_groupePret || cGroupeSelect->cbGroupe->currentIndex() < 0)
        return;
    if (courant() && Modifie()) {
        confirmerTypeCourant();
        // Still modified means the answer was "Oui" and Valider left the flag set. The flag is
        // cleared so that the other group loads cleanly.
        if (Modifie())
            SetModifie(false); // the error was shown; the other group is loaded anyway
    }
    Charger(Donnees());
    Afficher();
    SetModifie(false);
}

TCType_Consultation* TfOptContultationType::typeDeLigne(int ligne) const {
    // QListWidget::item gives null for a row out of range, such as -1, so a cleared selection
    // yields no type.
    const QListWidgetItem* item = lstConsult->item(ligne);
    return item ? pointeur<TCType_Consultation>(item->data(Qt::UserRole)) : nullptr;
}

void TfOptContultationType::confirmerTypeCourant() {
    if (!courant() || !Modifie())
        return;
    if (MessageApp(this,
                   QStringLiteral("Vouslez-vous valider les modification apportées à ") +
                       courant()->libelle,
                   TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui) {
        // On "Oui" the flag is left to Valider; callers test Modifie() afterwards to learn whether
        // the write went through.
        Valider();
        return;
    }
    // "Non": the changes of the type are dropped, its tasks read again.
    courant()->ChargerScript();
    SetModifie(false);
}

void TfOptContultationType::choisirType(int ligne) {
    if (m_remplissage)
        return;
    TCType_Consultation* type = typeDeLigne(ligne);
    // Clearing the selection, or choosing the type already current, changes nothing.
    if (!type || type == courant())
        return;
    confirmerTypeCourant();
    if (Modifie()) {
        // The changes could not be written: the type stays current, its changes kept.
        m_remplissage = true;
        lstConsult->setCurrentRow(m_indexCourant);
        m_remplissage = false;
        return;
    }
    courant() = type;
    m_indexCourant = ligne;
    // Tasks are read from storage only the first time a type is chosen. Later choices reuse the
    // tasks in memory, pending changes included.
    if (!courant()->scriptCharge)
        courant()->ChargerScript();
    afficherScript();
}

void TfOptContultationType::afficherScript() {
    lvScript->clear();
    if (!courant()) {
        lblCode->clear();
        return;
    }
    lblCode->setText(QString::number(courant()->code));
    // A single DeterminerScriptLibelle call covers the whole type. It is made only when some kept
    // task has no label and none has been looked up for it.
    bool aNommer = false;
    for (int i = 0; i < courant()->NbTaches(); ++i) {
        const TCScriptItem* t = courant()->Tache(i);
        aNommer = aNommer || (!t->ASupprimer() && t->libelle.isEmpty() && !t->libelleCherche);
    }
    if (aNommer)
        courant()->DeterminerScriptLibelle();
    for (int i = 0; i < courant()->NbTaches(); ++i) {
        TCScriptItem* t = courant()->Tache(i);
        if (t->ASupprimer())
            continue;
        auto* ligne = new QTreeWidgetItem(lvScript, {t->LibelleAffiche()});
        ligne->setData(0, Qt::UserRole, donnee(t));
        // Mail items get the file icon and questionnaires the detailed-view icon; any other
        // element type gets the list-view icon.
        const QStyle::StandardPixmap image =
            t->type_element == TCScriptItem::Courrier        ? QStyle::SP_FileIcon
            : t->type_element == TCScriptItem::Questionnaire ? QStyle::SP_FileDialogDetailedView
                                                             : QStyle::SP_FileDialogListView;
        ligne->setIcon(0, style()->standardIcon(image));
    }
}

void TfOptContultationType::bAjouterTacheClick() {
    if (!courant()) {
        MessageApp(this, kSelectionType, TitreApp, MsgFlag::Ok);
        return;
    }
    TfSelTache dialogue(Contexte(), this);
    dialogue.SetGroupe(cGroupeSelect->GetGroupe());
    dialogue.exec();
    // Any result other than 1 counts as a cancel and leaves the type unchanged.
    if (dialogue.Resultat() != 1)
        return;
    SetModifie(true);
    TCScriptItem* t =
        courant()->AjouterTache(dialogue.Genre(), dialogue.CodeElement(), dialogue.Libelle());
    // The label comes from the dialog, so afficherScript need not look it up.
    t->libelleCherche = true;
    afficherScript();
    // afficherScript rebuilds the tree in task order without deleted tasks, and the last row is
    // then selected.
    lvScript->setCurrentItem(lvScript->topLevelItem(lvScript->topLevelItemCount() - 1));
}

void TfOptContultationType::BitBtn1Click() {
    if (!courant()) {
        MessageApp(this, kSelectionType, TitreApp, MsgFlag::Ok);
        return;
    }
    QTreeWidgetItem* ligne = lvScript->currentItem();
    // A current item can exist without being selected, for example after a click beside the rows,
    // so both are required.
    if (!ligne || !ligne->isSelected()) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner une tâche liée à la consultation."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    auto* tache = pointeur<TCScriptItem>(ligne->data(0, Qt::UserRole));
    if (MessageApp(this,
                   QStringLiteral("Voulez-vous réellement supprimer cette tâche : ") +
                       tache->LibelleAffiche(),
                   TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2) != MsgResultat::Oui)
        return;
    SetModifie(true);
    // The task object stays in the type and is only marked through type_element; the tree row is
    // deleted directly, which removes it from the tree.
    tache->type_element = -1;
    delete ligne;
}

void TfOptContultationType::bAjouterCsTypeClick() {
    QString texte;
    for (;;) {
        // Starts at 2 so that the loop stops if SaisirTexte leaves it unset; only 1 goes on.
        int resultat = 2;
        SaisirTexte(QStringLiteral("Nouveau type de consultation"),
                    QStringLiteral("Entrez le nom du nouveau type de consultation : "), resultat,
                    texte, true, false, true, texte);
        if (resultat != 1)
            return;
        // simplified trims the ends and folds inner runs of whitespace, so "  Suivi   annuel "
        // becomes "Suivi annuel", and blank input ends the loop.
        texte = texte.simplified();
        if (texte.isEmpty())
            return;
        if (texte.size() <= TCType_Consultation::LongueurLibelle)
            break;
        // Too long: after the warning the prompt is shown again, filled with the text just typed,
        // so it can be shortened.
        MessageApp(this,
                   QStringLiteral("Le nom d'un type de consultation ne peut pas dépasser %1 "
                                  "caractères (%2 saisis).")
                       .arg(TCType_Consultation::LongueurLibelle)
                       .arg(texte.size()),
                   TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
    }
    // The new type is written before it joins the list. If Sauver fails, nothing is added and the
    // object is freed by the unique_ptr.
    auto nouveau = std::make_unique<TCType_Consultation>(Contexte().Connexion());
    nouveau->code_groupe = cGroupeSelect->GetGroupe();
    nouveau->libelle = texte;
    // A new type has no stored tasks, so choisirType never reads any for it.
    nouveau->scriptCharge = true;
    if (!nouveau->Sauver(true))
        return;
    TCType_Consultation* type = Donnees().Types.Ajouter(std::move(nouveau));
    m_remplissage = true;
    auto* ligne = new QListWidgetItem(type->libelle, lstConsult);
    ligne->setData(Qt::UserRole, donnee(type));
    m_remplissage = false;
    // The new row is appended without being selected; the selection returns to the row of the
    // current type.
    synchroniserSelection();
}

void TfOptContultationType::synchroniserSelection() {
    // Finds the row again by address, because adding or deleting rows moves it. If the current
    // type sits at row 3 and row 1 is deleted, it comes out as 2; without a current type it is -1.
    m_indexCourant = -1;
    for (int i = 0; courant() && i < lstConsult->count(); ++i)
        if (typeDeLigne(i) == courant())
            m_indexCourant = i;
    m_remplissage = true;
    lstConsult->setCurrentRow(m_indexCourant);
    m_remplissage = false;
}

void TfOptContultationType::bSuppCsTypeClick() {
    QListWidgetItem* ligne = lstConsult->currentItem();
    if (!ligne || !ligne->isSelected()) {
        MessageApp(this, kSelectionType, TitreApp, MsgFlag::Ok);
        return;
    }
    TCType_Consultation* type = pointeur<TCType_Consultation>(ligne->data(Qt::UserRole));
    if (MessageApp(this,
                   QStringLiteral("La suppression d'un type de consultation est immédiate et "
                                  "irréversible ! \r\nVoulez-vous réellement supprimer ce type (") +
                       type->libelle + QStringLiteral(") ?"),
                   TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2) != MsgResultat::Oui)
        return;
    // A current type is detached before the delete, so that the tree no longer shows it; it is put
    // back if the delete fails.
    const bool etaitCourant = type == courant();
    if (etaitCourant) {
        courant() = nullptr;
        lvScript->clear();
        lblCode->clear();
    }
    if (!type->Supprimer(true)) {
        // Nothing was deleted: the type and its pending changes are shown again.
        if (etaitCourant) {
            courant() = type;
            afficherScript();
        }
        return;
    }
    // The deleted type's pending task changes go with it.
    if (etaitCourant)
        SetModifie(false);
    // Deleting the current item moves the list's current row, and the guard keeps choisirType from
    // treating that as a user choice.
    m_remplissage = true;
    delete ligne;
    m_remplissage = false;
    // The row is gone before the type leaves the collection, so no row still holds its address.
    Donnees().Types.Retirer(type);
    synchroniserSelection();
}

// While the editor is open, the group selector and both lists are disabled, so the row that
// bOkEditeurClick reads is the one that was opened.
void TfOptContultationType::editer(bool actif) {
    cGroupeSelect->setEnabled(!actif);
    gbConsult->setEnabled(!actif);
    gbScript->setEnabled(!actif);
    PnlConsultTypeEditor->setVisible(actif);
}

void TfOptContultationType::bRenameCsTypeClick() {
    QListWidgetItem* ligne = lstConsult->currentItem();
    // Unlike the other handlers, a missing selection is ignored without a message.
    if (!ligne || !ligne->isSelected())
        return;
    const TCType_Consultation* type = pointeur<TCType_Consultation>(ligne->data(Qt::UserRole));
    TxtConsultTypeLibelle->setText(type->libelle);
    ChkConsultTypeOption1->setChecked((type->options & 1) != 0);
    editer(true);
    TxtConsultTypeLibelle->setFocus();
    TxtConsultTypeLibelle->selectAll();
}

void TfOptContultationType::bOkEditeurClick() {
    QListWidgetItem* ligne = lstConsult->currentItem();
    if (!ligne) {
        bAnnulerEditeurClick();
        return;
    }
    // Empty text keeps the editor open. Length needs no check here because the field's maximum
    // length is LongueurLibelle.
    const QString texte = TxtConsultTypeLibelle->text().simplified();
    if (texte.isEmpty()) {
        MessageApp(this, QStringLiteral("Le nom du type de consultation ne peut pas être vide."),
                   TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    TCType_Consultation* type = pointeur<TCType_Consultation>(ligne->data(Qt::UserRole));
    const QString ancienLibelle = type->libelle;
    const int anciennesOptions = type->options;
    type->libelle = texte;
    // Only bit 0 belongs to this page; the other bits stay as stored.
    type->options = (type->options & ~1) | (ChkConsultTypeOption1->isChecked() ? 1 : 0);
    // Saved at once. If the write fails, the object goes back to its stored label and options, for
    // example options 7 stays 7 after a failed uncheck instead of becoming 6.
    if (type->Sauver(true)) {
        ligne->setText(texte);
    } else {
        type->libelle = ancienLibelle;
        type->options = anciennesOptions;
    }
    bAnnulerEditeurClick();
}

void TfOptContultationType::bAnnulerEditeurClick() {
    editer(false);
}

void TfOptContultationType::Recueillir() {
    // Numbers the tasks of the current type only; without a current type it does nothing.
    if (courant())
        courant()->NumeroterTaches();
}
