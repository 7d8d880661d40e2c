/*
 * Edits the user groups in a tree list backed by a TCGroupes collection, which is read on the
 * first FormShow and kept in m_groupes. Each row holds a raw pointer to its TCGroupe, so renaming,
 * toggling the doctor flag, adding and deleting change the collection in memory and only mark the
 * page modified. Deleting a stored group negates its code instead of dropping it from the
 * collection. Valider saves the whole collection in one unit, then refreshes the reference group
 * data and the program's own group list.
 */
#include "users/OptGroupeGestion.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "ui/OutilsEcran.h"
#include "users/CMedecin.h"

#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kLieu = QStringLiteral("TfOptGroupeGestion.Valider");
const QString kTitre = QStringLiteral("TavAdmin : Gestion des groupes");
const QString kSelection = QStringLiteral("Vous devez d'abord sélectionner un éléments");
const QString kTipMedecin = QStringLiteral("groupe médecin");
const QString kTipAutre = QStringLiteral("groupe non médecin");

// A doctor group shows a red cross, another group a grey disc.
QIcon icone(bool medecin) {
    // The pixmap starts transparent, so only the painted shape shows in the 16 by 16 icon.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::NoPen);
    if (medecin) {
        peintre.setBrush(QColor(200, 30, 30));
        // Both bars are centred on the point 8,8: the vertical one covers x 6 to 10 and y 2 to 14,
        // and the horizontal one is its transpose, which gives the cross.
        peintre.drawRect(6, 2, 4, 12);
        peintre.drawRect(2, 6, 12, 4);
    } else {
        peintre.setBrush(QColor(130, 130, 130));
        peintre.drawEllipse(3, 3, 10, 10);
    }
    return QIcon(p);
}

// A legend line pairs the icon with its text; the text gets the stretch, so the icon keeps its
// 16-pixel size.
QWidget* legende(QWidget* parent, bool medecin, const QString& texte) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* image = new QLabel(w);
    image->setPixmap(icone(medecin).pixmap(16, 16));
    l->addWidget(image);
    l->addWidget(new QLabel(texte, w), 1);
    return w;
}

// Names are compared as the practice reads them: blanks compacted, case ignored.
QString cleNom(const QString& nom) {
    return StrMan().Compact(nom).toLower();
}
} // namespace

const QString TfOptGroupeGestion::NomSysteme = QStringLiteral("système");

// Only the letters A to Z are lowered: a name in capitals with an accented E stays allowed.
bool TfOptGroupeGestion::EstNomReserve(const QString& nom) {
    QString bas = nom;
    for (QChar& c : bas)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    // Both spellings are accepted: "SYSTEME" lowers to "systeme" and "Système" to "système", while
    // "SYSTÈME" keeps its capital È and matches neither.
    return bas == NomSysteme || bas == QStringLiteral("systeme");
}

TfOptGroupeGestion::TfOptGroupeGestion(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte) {
    setObjectName(QStringLiteral("fOptGroupeGestion"));
    setWindowTitle(QStringLiteral("Gestion des Groupes d'Utilisateurs"));
    SetTag(10);
    construire();
}

TfOptGroupeGestion::~TfOptGroupeGestion() = default;

void TfOptGroupeGestion::construire() {
    auto* cadre = new QGroupBox(QStringLiteral(" Groupes d'utilisateurs "), Contenu());
    lvGroupes = new QTreeWidget(cadre);
    lvGroupes->setObjectName(QStringLiteral("lvGroupes"));
    lvGroupes->setHeaderLabels({QStringLiteral("libellé"), QStringLiteral("code")});
    lvGroupes->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The groups form a flat list, so no expand marks are drawn.
    lvGroupes->setRootIsDecorated(false);
    lvGroupes->setAllColumnsShowFocus(true);
    lvGroupes->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvGroupes->header()->setStretchLastSection(false);
    // A double-click changes the doctor flag; a click on the selected row renames it.
    lvGroupes->setEditTriggers(QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed);
    bAjouter = BoutonNomme(cadre, QStringLiteral("bAjouter"), QStringLiteral("&Ajouter"));
    bSupprimer = BoutonNomme(cadre, QStringLiteral("bSupprimer"), QStringLiteral("&Supprimer"));
    auto* boutons = new QVBoxLayout;
    boutons->addWidget(bAjouter);
    boutons->addWidget(bSupprimer);
    boutons->addStretch(1);
    auto* haut = new QHBoxLayout;
    haut->addWidget(lvGroupes, 1);
    haut->addLayout(boutons);
    auto* lc = new QVBoxLayout(cadre);
    lc->addLayout(haut, 1);
    lc->addWidget(legende(cadre, true, kTipMedecin));
    lc->addWidget(legende(cadre, false, kTipAutre));
    auto* aide = new QLabel(
        QStringLiteral("Cliquez dans la liste pour changer le status d'un groupe"), cadre);
    aide->setWordWrap(true);
    lc->addWidget(aide);
    auto* l = new QVBoxLayout(Contenu());
    l->addWidget(cadre);

    // The clicked item is dropped; basculerMedecin works on the current row, and only when that
    // row is selected.
    connect(lvGroupes, &QTreeWidget::itemDoubleClicked, this, [this] { basculerMedecin(); });
    // itemChanged fires for every data change on a row, not only for user edits; remplir and
    // remplirLigne block the tree's signals so that filling a row does not call renommer back.
    connect(lvGroupes, &QTreeWidget::itemChanged, this, &TfOptGroupeGestion::renommer);
    connect(bAjouter, &QPushButton::clicked, this, &TfOptGroupeGestion::ajouter);
    connect(bSupprimer, &QPushButton::clicked, this, &TfOptGroupeGestion::supprimer);
}

void TfOptGroupeGestion::FormShow() {
    TfOptGenericForm::FormShow();
    // The groups are read only on the first show, so later shows keep both the rows and the
    // unsaved changes held in m_groupes.
    if (!m_charge) {
        remplir();
        m_charge = true;
    }
    SetModifie(false);
}

void TfOptGroupeGestion::remplir() {
    const QSignalBlocker bloque(lvGroupes);
    // The rows are cleared before the collection is replaced, because each row points into the old
    // collection, which the reset destroys.
    lvGroupes->clear();
    m_groupes = std::make_unique<TCGroupes>(m_contexte.Connexion());
    m_groupes->Charger(true, QStringLiteral("ordre"));
    for (int i = 0; i < m_groupes->Count(); ++i) {
        const TCGroupe& g = *m_groupes->Item(i);
        // The hidden group is matched on its exact stored name, not through EstNomReserve.
        if (g.lib_groupe != NomSysteme)
            remplirLigne(new QTreeWidgetItem(lvGroupes), g);
    }
}

// Used both to fill a new row and to restore a row's label, icon and tooltip from the group after
// an edit is refused.
void TfOptGroupeGestion::remplirLigne(QTreeWidgetItem* ligne, const TCGroupe& groupe) {
    const QSignalBlocker bloque(lvGroupes);
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    // The pointer stays valid only while m_groupes owns the group, which is why supprimer deletes
    // the row before removing an unsaved group. The const_cast lets the handlers edit the group
    // through the row later.
    ligne->setData(0, Qt::UserRole,
                   QVariant::fromValue(static_cast<void*>(const_cast<TCGroupe*>(&groupe))));
    ligne->setText(0, groupe.lib_groupe);
    // A group that has not been saved yet has code 0 and shows a blank code cell. A negative code
    // is blanked as well.
    ligne->setText(1, groupe.code_groupe > 0 ? QString::number(groupe.code_groupe) : QString());
    ligne->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ligne->setIcon(0, icone(groupe.est_medecin));
    ligne->setToolTip(0, groupe.est_medecin ? kTipMedecin : kTipAutre);
}

TCGroupe* TfOptGroupeGestion::groupeDe(const QTreeWidgetItem* ligne) const {
    return ligne ? static_cast<TCGroupe*>(ligne->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TfOptGroupeGestion::ligneChoisie() const {
    QTreeWidgetItem* ligne = lvGroupes->currentItem();
    // A row can be current without being selected, for example after a Ctrl-click deselects it;
    // both conditions are required before acting.
    return ligne && ligne->isSelected() ? ligne : nullptr;
}

// Why a name cannot be given to a group (empty: it can).
QString TfOptGroupeGestion::refusNom(const QString& nom) const {
    // The limit counts QString units: a 256-character name gets the message with 255 filled in,
    // while a 255-character name passes.
    if (nom.size() > LongueurNom)
        return QStringLiteral("Le nom d'un groupe ne peut dépasser %1 caractères.")
            .arg(LongueurNom);
    return QString();
}

// A name typed that another group has is only questioned: the user may keep it, and groups
// stored with one name stay as they are. Groups marked for deletion free their name; the hidden
// system group is guarded by the reserved names alone.
bool TfOptGroupeGestion::doublonAccepte(const QString& nom, const TCGroupe* groupe) {
    const QString cle = cleNom(nom);
    // Renaming a group to its own name, even with different case or blanks, never counts as a
    // duplicate.
    if (groupe && cleNom(groupe->lib_groupe) == cle)
        return true;
    for (int i = 0; i < m_groupes->Count(); ++i) {
        const TCGroupe* autre = m_groupes->Item(i);
        // Groups with a negative code are marked for deletion and are skipped, while new groups
        // (code 0) still count. The first match decides with the user's answer, and no other group
        // is examined.
        if (autre != groupe && autre->code_groupe >= 0 && autre->lib_groupe != NomSysteme &&
            cleNom(autre->lib_groupe) == cle)
            return MessageApp(this,
                              QStringLiteral("Le groupe « ") + StrMan().Compact(nom) +
                                  QStringLiteral(" » existe déjà.\r\nGarder ce nom ?"),
                              TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui;
    }
    return true;
}

void TfOptGroupeGestion::basculerMedecin() {
    QTreeWidgetItem* ligne = ligneChoisie();
    TCGroupe* groupe = groupeDe(ligne);
    if (!groupe) {
        MessageApp(this, kSelection, TitreApp, MsgFlag::Ok);
        return;
    }
    // Only the in-memory flag changes here; it is written when Valider saves the collection.
    groupe->est_medecin = !groupe->est_medecin;
    remplirLigne(ligne, *groupe);
    SetModifie(true);
}

// A caption edited in place: a blank name gives the label back; a reserved or too long name is
// refused with a message and the label comes back too, as it does for a name another group has
// when the user does not keep it.
void TfOptGroupeGestion::renommer(QTreeWidgetItem* ligne, int colonne) {
    TCGroupe* groupe = groupeDe(ligne);
    // Only the name column maps to the group; an edit in the code column is ignored here.
    if (!groupe || colonne != 0)
        return;
    const QString nom = ligne->text(0);
    QString refus;
    if (EstNomReserve(StrMan().Compact(nom)))
        refus = QStringLiteral("Ce nom est reservé par le système. Modification impossible");
    else if (!StrMan().Compact(nom).isEmpty())
        refus = refusNom(nom);
    if (!refus.isEmpty())
        MessageApp(this, refus, TitreApp, MsgFlag::Ok);
    // Evaluation stops at the first true condition, so the duplicate question is asked only for a
    // non-blank name that was not refused. The stored name is the text as typed, without
    // compacting.
    if (StrMan().Compact(nom).isEmpty() || !refus.isEmpty() || !doublonAccepte(nom, groupe))
        remplirLigne(ligne, *groupe);
    else
        groupe->lib_groupe = nom;
    // The page is marked modified even when the label was only restored.
    SetModifie(true);
}

void TfOptGroupeGestion::ajouter() {
    int resultat = 0;
    QString texte;
    SaisirTexte(kTitre, QStringLiteral("Entrez le nom du nouveau groupe"), resultat, texte, true,
                false, false);
    const QString nom = texte.trimmed();
    // Any result other than 1, or a name that is empty once trimmed, ends the creation silently.
    if (resultat != 1 || nom.isEmpty())
        return;
    QString refus;
    if (EstNomReserve(StrMan().Compact(nom)))
        refus = QStringLiteral("Ce nom est reservé par le système. Création impossible");
    else
        refus = refusNom(nom);
    if (!refus.isEmpty()) {
        MessageApp(this, refus, TitreApp, MsgFlag::Ok);
        return;
    }
    if (!doublonAccepte(nom, nullptr))
        return;
    SetModifie(true);
    TCGroupe* groupe =
        m_groupes->Ajouter(std::make_unique<TCGroupe>(m_contexte.Connexion(), 0, nom, false));
    auto* ligne = new QTreeWidgetItem(lvGroupes);
    remplirLigne(ligne, *groupe);
    // The new row becomes current, so it can be renamed, toggled or deleted straight away.
    lvGroupes->setCurrentItem(ligne);
}

void TfOptGroupeGestion::supprimer() {
    QTreeWidgetItem* ligne = ligneChoisie();
    TCGroupe* groupe = groupeDe(ligne);
    if (!groupe) {
        MessageApp(this, kSelection, TitreApp, MsgFlag::Ok);
        return;
    }
    // Only a stored group (code above 0) is checked for attached users; an unsaved group can
    // always be deleted.
    if (groupe->code_groupe > 0 && !groupe->EstVide(true)) {
        MessageApp(this,
                   QStringLiteral("Des utilisateurs sont attachés à ce groupe.\r\nSa suppression "
                                  "est impossible ! \r\nChangez les utilisateurs concernés de "
                                  "groupe pour\r\npouvoir supprimer celui-ci"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    if (MessageApp(this,
                   QStringLiteral("Voulez-vous réellement supprimer le groupe ") +
                       groupe->lib_groupe + QStringLiteral(" ?"),
                   kTitre, MsgFlag::OuiNon | MsgFlag::Question) != MsgResultat::Oui)
        return;
    // The row goes first, so that no row is left pointing at a group that Retirer takes away.
    delete ligne;
    if (groupe->code_groupe > 0)
        groupe->code_groupe = -groupe->code_groupe;
    else
        m_groupes->Retirer(groupe);
    SetModifie(true);
}

void TfOptGroupeGestion::Valider() {
    // If the page was never shown, nothing was loaded and there is nothing to save.
    if (!m_groupes)
        return;
    // The save runs inside ExecuterUnite on the connection, with the save's result passed to
    // Exiger. When the unit does not succeed, EchecValider runs and the page stays marked
    // modified.
    const bool reussi =
        ExecuterUnite(m_contexte.Connexion(), kLieu, kLieu,
                      QStringLiteral("Erreur lors de l'enregistrement des groupes.\r\nDétails : "),
                      true, [this] { Exiger(m_groupes->Sauvegarder(false)); });
    if (!reussi) {
        EchecValider();
        return;
    }
    SetModifie(false);
    TCReferences& references = m_contexte.References();
    // The reference group data is emptied, then NbGroupes is called; its result is not used here.
    references.ViderGroupes();
    references.NbGroupes();
    rechargerGroupesProgramme();
}

// The program's own group list, when something has read it, is read again as well.
void TfOptGroupeGestion::rechargerGroupesProgramme() {
    TCGroupes& groupes = m_contexte.Groupes();
    // An empty list is left as it is. Only a list that something has already read gets reloaded.
    if (groupes.Count() == 0)
        return;
    while (groupes.Count() > 0)
        groupes.Retirer(groupes.Item(0));
    groupes.Charger(true, QStringLiteral("ordre"));
}
