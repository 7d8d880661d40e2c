/*
 * Builds the hPrim options page: four groups of controls on the content widget, a wait panel laid
 * over them, and a single-shot timer that loads the search questions. Afficher empties the three
 * question lists. FormShow raises the panel and starts the timer. When the timer fires, the
 * questions are read once, the lists are filled from the stored codes, and the panel is hidden.
 * Valider forces that load if it has not happened yet, writes the bound fields, turns each box and
 * list into a question code, and saves. m_listesChargees and m_questionsLues carry state between
 * these steps.
 */
#include "gateways/OpthPrim.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "settings/COption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class W> W* nomme(W* w, const char* nom) {
    w->setObjectName(QString::fromLatin1(nom));
    return w;
}

// Refills one list with the questions, each carrying its code as item data, and starts with
// nothing selected. The box is ticked only when the stored code matches a question; if two
// questions share that code, the later one stays selected. A stored code of 7 with no question
// coded 7 leaves no item selected and the box untouched.
void remplir(QComboBox* liste, const QList<TQuestionHPrim>& questions, int code, QCheckBox* case_) {
    liste->clear();
    for (const TQuestionHPrim& q : questions)
        liste->addItem(q.libelle, q.code);
    liste->setCurrentIndex(-1);
    for (int i = 0; i < questions.size(); ++i)
        if (questions.at(i).code == code) {
            liste->setCurrentIndex(i);
            case_->setChecked(true);
        }
}
} // namespace

TfOpthPrim::TfOpthPrim(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCParametresHPrim>(contexte, proprietaire) {
    auto* page = new QVBoxLayout(Contenu());
    page->addWidget(creerRecherche());
    page->addWidget(creerAutre());
    page->addWidget(creerRechercheAuto());
    page->addWidget(creerArchivage());
    page->addStretch(1);

    // The wait panel is a child of the content widget, outside the layout, so it can cover the
    // groups; eventFilter keeps it the size of the content.
    pnlAttente = nomme(new QLabel(QStringLiteral("Veuillez patienter"), Contenu()), "pnlAttente");
    pnlAttente->setAlignment(Qt::AlignCenter);
    pnlAttente->setAutoFillBackground(true);
    pnlAttente->setVisible(false);
    Contenu()->installEventFilter(this);

    // Started by FormShow; its one timeout loads the lists from the event loop, after the show has
    // returned, so the wait panel can be painted first.
    TimerLoad = nomme(new QTimer(this), "TimerLoad");
    TimerLoad->setSingleShot(true);
    TimerLoad->setInterval(100);
    connect(TimerLoad, &QTimer::timeout, this, [this] { TimerLoadTimer(); });

    Lier(zChaineTitre, &TCParametresHPrim::titre);
    Lier(zAgeMin, &TCParametresHPrim::ageMin);
    // Only the date-question choice is bound; Afficher sets rdCollateraux to its opposite, and the
    // button group keeps the two exclusive.
    Lier(static_cast<QAbstractButton*>(rdQuestionDate), &TCParametresHPrim::ageModeQuestion);
    Lier(static_cast<QAbstractButton*>(chkArcBase), &TCParametresHPrim::archivage);

    // All three boxes share one handler, which re-enables the lists and marks the page modified;
    // the three lists share another, which only marks it.
    for (QCheckBox* c : {chkQPrenom, chkQNom, chkQDate})
        connect(c, &QCheckBox::clicked, this, [this] { chkQPrenomClick(); });
    for (QComboBox* l : {cbQPrenom, cbQNom, cbQDate})
        connect(l, &QComboBox::activated, this, [this] { cbQPrenomSelect(); });
    // Each insert button passes itself, so one handler inserts whichever placeholder was clicked.
    for (QPushButton* b : {bIns1, bIns2, bIns3, bIns4})
        connect(b, &QPushButton::clicked, this, [this, b] { bIns1Click(b); });
    connect(zAgeMin, &QSpinBox::valueChanged, this, [this] { zAgeMinChange(); });
}

QWidget* TfOpthPrim::creerRecherche() {
    auto* groupe = new QGroupBox(QStringLiteral(" Questions de Recherche de Dossier "), Contenu());
    auto* g = new QGridLayout(groupe);
    const auto ligne = [&](int rang, const QString& texte, const char* nomCase,
                           const char* nomListe, QCheckBox*& case_, QComboBox*& liste) {
        case_ = nomme(new QCheckBox(texte, groupe), nomCase);
        liste = nomme(new QComboBox(groupe), nomListe);
        liste->setMinimumWidth(280);
        g->addWidget(case_, rang, 0);
        g->addWidget(liste, rang, 1);
    };
    ligne(0, QStringLiteral("Prénom de l'Enfant "), "chkQPrenom", "cbQPrenom", chkQPrenom,
          cbQPrenom);
    ligne(1, QStringLiteral("Nom de l'Enfant "), "chkQNom", "cbQNom", chkQNom, cbQNom);
    ligne(2, QStringLiteral("Date acte (ou naissance enfant)"), "chkQDate", "cbQDate", chkQDate,
          cbQDate);
    g->setColumnStretch(2, 1);
    return groupe;
}

QWidget* TfOpthPrim::creerAutre() {
    auto* groupe = new QGroupBox(QStringLiteral(" Autre "), Contenu());
    auto* v = new QVBoxLayout(groupe);
    auto* h = new QHBoxLayout;
    zChaineTitre = nomme(new QLineEdit(groupe), "zChaineTitre");
    h->addWidget(new QLabel(QStringLiteral("Chaine dans le Titre de la consultation : "), groupe));
    h->addWidget(zChaineTitre, 1);
    v->addLayout(h);
    auto* boutons = new QHBoxLayout;
    const auto bouton = [&](const char* texte, const char* nom) {
        auto* b = nomme(new QPushButton(QString::fromLatin1(texte), groupe), nom);
        // The title keeps its cursor and selection while a placeholder is inserted.
        b->setFocusPolicy(Qt::NoFocus);
        boutons->addWidget(b);
        return b;
    };
    boutons->addStretch(1);
    bIns1 = bouton("%date_jour", "bIns1");
    bIns2 = bouton("%utilisateur", "bIns2");
    bIns3 = bouton("%date_resultat", "bIns3");
    bIns4 = bouton("%labo", "bIns4");
    v->addLayout(boutons);
    return groupe;
}

QWidget* TfOpthPrim::creerRechercheAuto() {
    auto* groupe = new QGroupBox(QStringLiteral(" Recherche automatique "), Contenu());
    auto* v = new QVBoxLayout(groupe);
    auto* h = new QHBoxLayout;
    zAgeMin = nomme(new QSpinBox(groupe), "zAgeMin");
    zAgeMin->setRange(0, 150);
    h->addWidget(
        new QLabel(QStringLiteral("En cas d'échec sur le nom,  si la date de naissance est "
                                  "inférieure ou égale à  "),
                   groupe));
    h->addWidget(zAgeMin);
    h->addWidget(new QLabel(QStringLiteral("an(s)"), groupe));
    h->addStretch(1);
    v->addLayout(h);
    rdCollateraux = nomme(new QRadioButton(QStringLiteral("Collatéraux"), groupe), "rdCollateraux");
    rdQuestionDate = nomme(
        new QRadioButton(QStringLiteral("Question date (date acte ou naissance enfant)"), groupe),
        "rdQuestionDate");
    auto* choix = new QButtonGroup(groupe);
    choix->addButton(rdCollateraux);
    choix->addButton(rdQuestionDate);
    v->addWidget(rdCollateraux);
    v->addWidget(rdQuestionDate);
    return groupe;
}

QWidget* TfOpthPrim::creerArchivage() {
    auto* groupe = new QGroupBox(QStringLiteral(" Archivage "), Contenu());
    auto* v = new QVBoxLayout(groupe);
    chkArcBase =
        nomme(new QCheckBox(QStringLiteral("Faire un archivage dans la base de données"), groupe),
              "chkArcBase");
    v->addWidget(chkArcBase);
    return groupe;
}

std::unique_ptr<TCParametresHPrim> TfOpthPrim::CreerDonnees() {
    return std::make_unique<TCParametresHPrim>(Contexte().Connexion(), Contexte().GlobaleOption());
}

// A resize of the content widget refits the wait panel over all of it; every event still goes on
// to the base class.
bool TfOpthPrim::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == Contenu() && evenement->type() == QEvent::Resize)
        pnlAttente->setGeometry(Contenu()->rect());
    return TfOptPage<TCParametresHPrim>::eventFilter(objet, evenement);
}

// Clearing the flag lets the lists load again on each show. The panel is sized and raised above
// the groups before it is shown, then the timer defers the load.
void TfOpthPrim::FormShow() {
    m_listesChargees = false;
    TfOptPage<TCParametresHPrim>::FormShow();
    pnlAttente->setGeometry(Contenu()->rect());
    pnlAttente->raise();
    pnlAttente->setVisible(true);
    TimerLoad->start();
}

void TfOpthPrim::Afficher() {
    // The bound choice shows the date question; its partner shows the other value.
    rdCollateraux->setChecked(!Donnees().ageModeQuestion);
    // Boxes and lists start empty, so the lists stay disabled until chargerListes ticks and fills
    // them.
    for (QCheckBox* c : {chkQPrenom, chkQNom, chkQDate})
        c->setChecked(false);
    for (QComboBox* l : {cbQPrenom, cbQNom, cbQDate})
        l->clear();
    majListes();
    zAgeMinChange();
}

void TfOpthPrim::TimerLoadTimer() {
    TimerLoad->stop();
    chargerListes();
}

void TfOpthPrim::chargerListes() {
    // Whichever of the timer and Valider arrives first does the load; the other returns at once.
    if (m_listesChargees)
        return;
    m_listesChargees = true;
    // Whether the questions could be read later decides, in Recueillir, whether the lists or the
    // stored codes are kept.
    m_questionsLues = Donnees().ChargerQuestions();
    const TCParametresHPrim& d = Donnees();
    // First name and name are chosen from the text questions, the date from the date questions.
    remplir(cbQPrenom, d.questionsTexte, d.qPrenom, chkQPrenom);
    remplir(cbQNom, d.questionsTexte, d.qNom, chkQNom);
    remplir(cbQDate, d.questionsDate, d.qDate, chkQDate);
    majListes();
    pnlAttente->setVisible(false);
}

// Each list can be used only while its box is ticked.
void TfOpthPrim::majListes() {
    cbQPrenom->setEnabled(chkQPrenom->isChecked());
    cbQNom->setEnabled(chkQNom->isChecked());
    cbQDate->setEnabled(chkQDate->isChecked());
}

int TfOpthPrim::codeChoisi(const QCheckBox* case_, const QComboBox* liste, int stocke, bool lues) {
    // Without the questions, the stored choice is kept rather than cleared.
    if (!lues)
        return stocke;
    // A code comes only from a ticked box whose list has an item selected; otherwise the result is
    // 0. An unticked name box gives 0 even when its list shows a question, and a ticked box on an
    // item coded 12 gives 12.
    return case_->isChecked() && liste->currentIndex() >= 0 ? liste->currentData().toInt() : 0;
}

void TfOpthPrim::Recueillir() {
    TCParametresHPrim& d = Donnees();
    d.qNom = codeChoisi(chkQNom, cbQNom, d.qNom, m_questionsLues);
    d.qPrenom = codeChoisi(chkQPrenom, cbQPrenom, d.qPrenom, m_questionsLues);
    d.qDate = codeChoisi(chkQDate, cbQDate, d.qDate, m_questionsLues);
}

void TfOpthPrim::Valider() {
    // Applied before the lists are filled, the choices would read as "not used".
    TimerLoad->stop();
    chargerListes();
    // The bound fields are written before the three codes are gathered, and both happen before the
    // save.
    Liaisons().ecrire();
    Recueillir();
    const QString lieu = QStringLiteral("TfOpthPrim.Valider");
    // The result of ExecuterUnite decides whether the page is marked unchanged or EchecValider is
    // called.
    const bool reussi = ExecuterUnite(
        Contexte().Connexion(), lieu, lieu,
        QStringLiteral("Erreur lors de la validations des paramètres hPrim.\r\n"
                       "Certains paramètres n'ont peut-être pas été validés\r\nDétails : "),
        true, [this] { Exiger(Donnees().Sauver(false)); });
    if (reussi)
        SetModifie(false);
    else
        EchecValider();
}

void TfOpthPrim::chkQPrenomClick() {
    majListes();
    SetModifie(true);
}

void TfOpthPrim::cbQPrenomSelect() {
    SetModifie(true);
}

void TfOpthPrim::bIns1Click(QPushButton* bouton) {
    // The placeholder is inserted at the title's cursor and replaces any selection there.
    zChaineTitre->insert(bouton->text());
}

void TfOpthPrim::zAgeMinChange() {
    // An age of 0 disables both search choices; any age from 1 to 150 enables them.
    const bool actif = zAgeMin->value() > 0;
    rdCollateraux->setEnabled(actif);
    rdQuestionDate->setEnabled(actif);
}
