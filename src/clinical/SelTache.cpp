/*
 * Runs the task picker dialog. Three exclusive checkable buttons choose a kind, and each press
 * clears the tree and fills it with that kind's elements, keeping each element's code in the first
 * column's user data. Questionnaires and letter templates are loaded once and kept for the
 * dialog's life, while forms are read again on every listing. After acceptance, callers read
 * Genre, CodeElement and Libelle from the pressed button and the current row.
 */
#include "clinical/SelTache.h"

#include "clinical/CQuestion.h"
#include "clinical/CTablesFormulaire.h"
#include "clinical/CTypeConsultation.h"
#include "contexte/Contexte.h"
#include "core/Messages.h"
#include "letters/CCourrier.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Makes a checkable, text-only kind button at least 110 pixels wide; the button group, not the
// button, keeps only one of them pressed.
QToolButton* boutonGenre(QWidget* parent, const QString& nom, const QString& texte) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setText(texte);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setMinimumWidth(110);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

TfSelTache::TfSelTache(TContexte& contexte, QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fSelTache"),
                      QStringLiteral("Tâche à ajouter à la consultation type")),
      m_contexte(contexte) {
    lblTexte = new QLabel(QStringLiteral("Sélectionner la tâche à ajouter à la liste des tâches "
                                         "liées à la consultation : "),
                          this);
    lblTexte->setObjectName(QStringLiteral("lblTexte"));
    lblTexte->setWordWrap(true);
    bQuestionnaire =
        boutonGenre(this, QStringLiteral("bQuestionnaire"), QStringLiteral("Questionnaire"));
    bCourrier = boutonGenre(this, QStringLiteral("bCourrier"), QStringLiteral("&Courrier"));
    bFormulaire = boutonGenre(this, QStringLiteral("bFormulaire"), QStringLiteral("&Formulaire"));
    // The button ids are the task kinds, so checkedId() gives Genre() its value without any
    // lookup.
    m_genres = new QButtonGroup(this);
    m_genres->setExclusive(true);
    m_genres->addButton(bQuestionnaire, TCScriptItem::Questionnaire);
    m_genres->addButton(bCourrier, TCScriptItem::Courrier);
    m_genres->addButton(bFormulaire, TCScriptItem::Formulaire);
    connect(m_genres, &QButtonGroup::buttonClicked, this, &TfSelTache::choisirGenre);

    lvElements = new QTreeWidget(this);
    lvElements->setObjectName(QStringLiteral("lvElements"));
    lvElements->setHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("Détails")});
    lvElements->setRootIsDecorated(false);
    lvElements->setUniformRowHeights(true);
    lvElements->header()->resizeSection(0, 320);
    // A double-click presses Ok, so it goes through the same acceptance check as the button.
    connect(lvElements, &QTreeWidget::itemDoubleClicked, this, [this] { bOk->click(); });

    auto* genres = new QHBoxLayout;
    genres->addWidget(bQuestionnaire);
    genres->addWidget(bCourrier);
    genres->addWidget(bFormulaire);
    genres->addStretch(1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblTexte);
    l->addLayout(genres);
    l->addWidget(lvElements, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    resize(560, 420);
}

TfSelTache::~TfSelTache() = default;

void TfSelTache::showEvent(QShowEvent* evenement) {
    // setChecked does not emit buttonClicked, so the list is filled by calling choisirGenre
    // directly; a kind already pressed on an earlier show is kept.
    if (!m_genres->checkedButton()) {
        bQuestionnaire->setChecked(true);
        choisirGenre(bQuestionnaire);
    }
    TfPetitDialogue::showEvent(evenement);
}

int TfSelTache::Genre() const {
    // checkedId() is -1 when no button is pressed; the kind then falls back to questionnaire.
    return m_genres->checkedId() > 0 ? m_genres->checkedId() : TCScriptItem::Questionnaire;
}

int TfSelTache::CodeElement() const {
    const QTreeWidgetItem* ligne = lvElements->currentItem();
    // The code stored by ajouterLigne, or 0 when there is no current row.
    return ligne ? ligne->data(0, Qt::UserRole).toInt() : 0;
}

QString TfSelTache::Libelle() const {
    const QTreeWidgetItem* ligne = lvElements->currentItem();
    return ligne ? ligne->text(0) : QString();
}

bool TfSelTache::Accepter() {
    const QTreeWidgetItem* ligne = lvElements->currentItem();
    // choisirGenre makes the first row current without selecting it, so a current but unselected
    // row is refused and the user must still pick one.
    if (!ligne || !ligne->isSelected()) {
        MessageApp(this, QStringLiteral("Vous devez sélectionner un élément ou annuler !"),
                   TitreApp, MsgFlag::Ok);
        return false;
    }
    return true;
}

void TfSelTache::choisirGenre(QAbstractButton* bouton) {
    lvElements->clear();
    // Any button other than the first two lists forms.
    if (bouton == bQuestionnaire)
        listerQuestionnaires();
    else if (bouton == bCourrier)
        listerCourriers();
    else
        listerFormulaires();
    if (lvElements->topLevelItemCount() > 0)
        lvElements->setCurrentItem(lvElements->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void TfSelTache::ajouterLigne(const QString& libelle, const QString& details, int code) {
    auto* ligne = new QTreeWidgetItem(lvElements, {libelle, details});
    ligne->setData(0, Qt::UserRole, code);
}

void TfSelTache::listerQuestionnaires() {
    // Loaded on the first listing only; later presses of the button reuse the same list.
    if (!m_questionnaires) {
        m_questionnaires = std::make_unique<TCQuestionnaires>(m_contexte.Connexion());
        m_questionnaires->Charger(true);
    }
    for (int i = 0; i < m_questionnaires->Count(); ++i) {
        const TCQuestionnaire* q = m_questionnaires->Item(i);
        ajouterLigne(q->libelle, QString(), q->code_questionnaire);
    }
}

void TfSelTache::listerCourriers() {
    // Loaded once with the group set at that time; a SetGroupe call after the first letter listing
    // does not reload the templates.
    if (!m_courriers) {
        m_courriers = std::make_unique<TCModelesCourriers>(m_contexte.Connexion());
        m_courriers->ChargerListeModele(0, m_groupe, 0, 0);
    }
    for (int i = 0; i < m_courriers->Count(); ++i) {
        const TCModeleCourrier* m = m_courriers->Item(i);
        ajouterLigne(m->NomAffiche(), m->nom_fichier, m->code);
    }
}

void TfSelTache::listerFormulaires() {
    // Forms are read from the connection each time this kind is chosen, and the list is freed on
    // return.
    TCFormulaires formulaires(m_contexte.Connexion());
    formulaires.Charger();
    for (int i = 0; i < formulaires.Count(); ++i) {
        const TCFormulaire& f = formulaires.Item(i);
        ajouterLigne(f.nom, f.label_release, f.code_formulaire);
    }
}
