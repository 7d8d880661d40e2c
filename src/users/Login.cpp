/*
 * Builds the login dialog and runs the identification. The list shows the active users, and the
 * station's last login preselects its row. "Se connecter" or a double click turns the selected
 * row's code, or the imposed code, into a user whose password is checked, or set when empty,
 * before the session opens. A relaunch token can stand for the password once. ouvrir records the
 * user as the history's author, opens the session with the choice of responsible doctors as
 * callback, and accepts; done then hands the chosen code, or 0, to the start window.
 */
#include "users/Login.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"
#include "platform/Disposition.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"
#include "ui/OutilsEcran.h"
#include "ui/PasswordDlg.h"
#include "ui/PetitDialogue.h"
#include "ui/Start.h"
#include "ui/WrkGraphics.h"
#include "users/CJetonRelance.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"
#include "users/CSession.h"
#include "users/SelResponsable.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shown both for an unknown code and for an imposed code that names a user the list would not
// offer.
const QString kUtilisateurIntrouvable =
    QStringLiteral("Erreur interne : impossible de retrouver cet utilisateur\r\n"
                   "Connexion impossible !\r\n"
                   "Quittez et relancer le programme");
// Tried in this order in the tools folder; the first program that exists is launched.
const QStringList kTeamViewer = {QStringLiteral("TeamViewerQS_fr-idq7mwx2rb.exe"),
                                 QStringLiteral("TeamViewerQS7.exe")};

// Read-only and out of the focus chain: these fields only display the last login.
QLineEdit* texteLecture(QWidget* parent, const QString& nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

// --- TListeUtilisateurs ------------------------------------------------------------------------

TListeUtilisateurs::TListeUtilisateurs(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lvUsers"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Utilisateurs")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Compares only the common prefix length: with the row "Martin Jean", both "mar" and "martin jean
// dupont" match, since at most 11 characters are compared. An empty search matches the first row
// of a non-empty list.
int TListeUtilisateurs::Rechercher(const QStringList& lignes, const QString& saisie) {
    const QString cherche = StrMan().LowerStr(saisie);
    for (int i = 0; i < lignes.size(); ++i) {
        const QString ligne = StrMan().LowerStr(lignes[i]);
        const int n = qMin(ligne.size(), cherche.size());
        if (ligne.left(n) == cherche.left(n))
            return i;
    }
    return -1;
}

void TListeUtilisateurs::keyboardSearch(const QString& texte) {
    if (texte.isEmpty())
        return;
    // Keys typed in a quick sequence make one search text, as in any list.
    if (!m_derniereTouche.isValid() ||
        m_derniereTouche.elapsed() > QApplication::keyboardInputInterval())
        m_saisie.clear();
    // The timer restarts at every key, so the interval counts from the last key, not the first.
    m_derniereTouche.start();
    m_saisie += texte;
    QStringList lignes;
    for (int i = 0; i < topLevelItemCount(); ++i)
        lignes.append(topLevelItem(i)->text(0));
    // No match leaves the current row as it was.
    const int i = Rechercher(lignes, m_saisie);
    if (i >= 0)
        setCurrentItem(topLevelItem(i));
}

// --- TfLogin -----------------------------------------------------------------------------------

TfLogin::TfLogin(TContexte& contexte, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_contexte(contexte) {
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Identification"));
    // Both results are discarded; the calls matter only for what they do in the context before the
    // list is built.
    m_contexte.Medecins();
    m_contexte.Groupes();
    construire();
    lDate->setText(
        QStringLiteral("Nous sommes le ") +
        Plateforme::horloge().maintenant().date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TfLogin::construire() {
    pLogin = new QWidget(this);
    pLogin->setObjectName(QStringLiteral("pLogin"));
    lvUsers = new TListeUtilisateurs(pLogin);
    // A double click acts as "Se connecter".
    connect(lvUsers, &QTreeWidget::itemDoubleClicked, this, [this] { bOkClick(); });
    // The row that the list shows as current (the first one when the list takes the focus) is
    // the one "Se connecter" takes.
    connect(lvUsers, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* courant) {
        if (courant)
            courant->setSelected(true);
    });
    eDernierUtilisateur = texteLecture(pLogin, QStringLiteral("eDernierUtilisateur"));
    eDerniereConnexion = texteLecture(pLogin, QStringLiteral("eDerniereConnexion"));
    lDate = new QLabel(pLogin);
    lDate->setObjectName(QStringLiteral("lDate"));
    lVersion = new QLabel(pLogin);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    bOk = BoutonNomme(pLogin, QStringLiteral("bOk"), QStringLiteral("Se connecter"));
    // Enter presses "Se connecter".
    bOk->setDefault(true);
    bCancel = BoutonNomme(pLogin, QStringLiteral("bCancel"), QStringLiteral("Annuler"));
    BtTeamViewer =
        BoutonNomme(pLogin, QStringLiteral("BtTeamViewer"), QStringLiteral("TeamViewer"));
    connect(bOk, &QPushButton::clicked, this, &TfLogin::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &TfLogin::bCancelClick);
    connect(BtTeamViewer, &QPushButton::clicked, this, &TfLogin::BtTeamViewerClick);

    auto* derniere = new QFormLayout;
    derniere->addRow(QStringLiteral("Dernier utilisateur"), eDernierUtilisateur);
    derniere->addRow(QStringLiteral("Dernière connexion"), eDerniereConnexion);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(BtTeamViewer);
    boutons->addStretch();
    boutons->addWidget(bOk);
    boutons->addWidget(bCancel);
    auto* pied = new QHBoxLayout;
    pied->addWidget(lDate);
    pied->addStretch();
    pied->addWidget(lVersion);
    auto* l = new QVBoxLayout(pLogin);
    l->addWidget(lvUsers, 1);
    l->addLayout(derniere);
    l->addLayout(boutons);
    l->addLayout(pied);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->addWidget(construireBandeau());
    auto* corps = new QVBoxLayout;
    // No top margin, so the band sits flush at the top of the dialog.
    corps->setContentsMargins(9, 0, 9, 9);
    corps->addWidget(pLogin);
    principal->addLayout(corps, 1);
    resize(420, 500);
}

QWidget* TfLogin::construireBandeau() {
    const TfWrkGraphics* g = TfWrkGraphics::instance();
    imgFond = new QLabel(this);
    imgFond->setObjectName(QStringLiteral("imgFond"));
    // Without the graphics window, the default pictures are used.
    imgFond->setPixmap(g ? g->ImageLoginFond : TfWrkGraphics::ImageLoginFondParDefaut());
    imgFond->setScaledContents(true);
    // The band keeps the picture's height while its width follows the dialog, the picture being
    // stretched to fit.
    imgFond->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imgFond->setFixedHeight(imgFond->pixmap().height());
    imgLogin = new QLabel(imgFond);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setPixmap(g ? g->ImageLogin : TfWrkGraphics::ImageLoginParDefaut());
    auto* titre = new QLabel(QStringLiteral("Administration et Paramétrage de Salvío"), imgFond);
    titre->setObjectName(QStringLiteral("lTitre"));
    // White and bold through the palette and font: a style sheet costs its parser at start-up.
    QPalette blanc = titre->palette();
    blanc.setColor(QPalette::WindowText, Qt::white);
    titre->setPalette(blanc);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    auto* l = new QHBoxLayout(imgFond);
    l->setContentsMargins(12, 4, 12, 4);
    l->addWidget(imgLogin);
    l->addSpacing(8);
    l->addWidget(titre, 1);
    return imgFond;
}

void TfLogin::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    // Only a show asked for by the program centres the dialog; a spontaneous show from the window
    // system leaves it where it is.
    if (!evenement->spontaneous())
        CentrerFenetre(this);
    // The start window stops waiting once the dialog is up.
    if (TfStart* start = TfStart::instance())
        start->EnAttente = false;
    // FormShow runs at every show, so the list is rebuilt and the last login is reread each time.
    FormShow();
}

void TfLogin::FormShow() {
    lVersion->setText(QStringLiteral("v") + VersionFichier(false));
    afficherFond();
    remplirListe();
    try {
        lireDerniereConnexion();
    } catch (...) {
        // Without the last login, no row is preselected.
    }
}

void TfLogin::afficherFond() {
    const QString image =
        JoindreChemin(JoindreChemin(DispositionCourante().donnees, QStringLiteral("data")),
                      QStringLiteral("login.bmp"));
    // With 8-bit colour or less, or without the picture file, the list keeps its plain background.
    if (ProfondeurCouleurs() <= 8 || !FichierExiste(image))
        return;
    lvUsers->viewport()->setStyleSheet(
        QStringLiteral("background-image: url(\"%1\");").arg(CheminLocal(image)));
}

void TfLogin::remplirListe() {
    lvUsers->clear();
    TCMedecins& medecins = m_contexte.Medecins();
    // Only active users are listed, in their active order; a missing entry still takes a row
    // "*inconnu*" with code 0, which OK then looks up as code 0.
    const int n = medecins.NombreActifs();
    for (int i = 0; i < n; ++i) {
        const TCMedecin* m = medecins.ParRangActif(i);
        auto* ligne = new QTreeWidgetItem(lvUsers);
        ligne->setText(0, m ? m->nom + QLatin1Char(' ') + m->prenom : QStringLiteral("*inconnu*"));
        ligne->setData(0, Qt::UserRole, m ? m->code_medecin : 0);
    }
}

void TfLogin::lireDerniereConnexion() {
    QString code, utilisateur, date;
    Session::LireDerniereConnexion(m_contexte.LocaleOption(), code, utilisateur, date);
    eDernierUtilisateur->setText(utilisateur);
    eDerniereConnexion->setText(date);
    bool ok = false;
    // The saved code is text: "0", blank or non-numeric text preselects nothing, and so does a
    // code that no row carries.
    const int valeur = code.trimmed().toInt(&ok);
    if (!ok || valeur == 0)
        return;
    for (int i = 0; i < lvUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* ligne = lvUsers->topLevelItem(i);
        if (ligne->data(0, Qt::UserRole).toInt() == valeur) {
            lvUsers->setCurrentItem(ligne);
            lvUsers->setFocus();
            return;
        }
    }
}

int TfLogin::CodeSelectionne() const {
    const QList<QTreeWidgetItem*> lignes = lvUsers->selectedItems();
    // With single selection, the first selected row is the only one.
    return lignes.isEmpty() ? -1 : lignes.first()->data(0, Qt::UserRole).toInt();
}

void TfLogin::bOkClick() {
    // An imposed code bypasses the list's selection entirely.
    int code = CodeUtilisateurImpose;
    if (CodeUtilisateurImpose < 1) {
        code = CodeSelectionne();
        if (code < 0) {
            MessageApp(this, QStringLiteral("Pas de sélection"), TitreApp, MsgFlag::Ok);
            return;
        }
    }
    TCMedecin* medecin = nullptr;
    const bool trouve = m_contexte.Medecins().ParCode(code, medecin);
    // A code given on the command line names only a user that the list offers: never a service
    // account nor an inactive user.
    if (!trouve || (CodeUtilisateurImpose > 0 && medecin->RangActif < 0)) {
        MessageApp(this, kUtilisateurIntrouvable, TitreApp, MsgFlag::Ok);
        return;
    }
    // A relaunch token counts only with an imposed code, and only for that code; a refused token
    // falls back to the password prompt.
    if (CodeUtilisateurImpose > 0 && jetonAccepte(code))
        return ouvrir(*medecin);
    // The dialog is not shown for a user named on the command line: the prompt itself is
    // repeated after a wrong password, as the dialog would let the user try again.
    for (;;) {
        const Identification resultat = identifier(*medecin);
        if (resultat == Identification::Acceptee)
            return ouvrir(*medecin);
        // From the list, a wrong password ends the click after its message; with an imposed code
        // the prompt repeats until it is accepted or cancelled.
        if (resultat == Identification::Abandonnee || CodeUtilisateurImpose < 1)
            return;
    }
}

bool TfLogin::jetonAccepte(int code) {
    // Cleared before use, so a token is tried at most once per dialog, even when it is refused.
    const QString jeton = JetonRelance;
    JetonRelance.clear();
    return !jeton.isEmpty() && TCJetonRelance::Consommer(jeton, code);
}

TfLogin::Identification TfLogin::identifier(TCMedecin& medecin) {
    // An empty stored password means the account has none yet: the user chooses it now instead of
    // typing it.
    return medecin.mot_passe_medecin.isEmpty() ? definirMotDePasse(medecin)
                                               : saisirMotDePasse(medecin);
}

namespace {
// Without the list, the prompt says whose password it asks for.
QString titrePrompt(const QString& titre, const TCMedecin& medecin, bool impose) {
    if (!impose)
        return titre;
    // With an imposed code this gives, for example, "Mot de passe : Jean Martin"; the trailing
    // blank of the new-password title is trimmed first.
    return titre.trimmed() + QStringLiteral(" : ") + medecin.prenom + QLatin1Char(' ') +
           medecin.nom;
}

// From the login on, the history names the user ("NOM Prénom") and the station; the user's own
// first password is the first change so recorded.
void noterAuteur(TCConnexion& connexion, const TCMedecin& medecin) {
    TAuteurHistorique& auteur = connexion.Historique().Auteur();
    auteur.codeMedecin = medecin.code_medecin;
    // For the last name " Martin " and the first name "Jean" this gives "MARTIN Jean"; the outer
    // trim drops the blank left over when either name is empty.
    auteur.utilisateur =
        QString(medecin.nom.trimmed().toUpper() + QLatin1Char(' ') + medecin.prenom.trimmed())
            .trimmed();
    auteur.poste = NomOrdinateur();
}
} // namespace

TfLogin::Identification TfLogin::saisirMotDePasse(TCMedecin& medecin) {
    DemandeMotDePasse demande;
    demande.genre = GenreMotDePasse::Saisie;
    demande.titre = titrePrompt(QStringLiteral("Mot de passe"), medecin, CodeUtilisateurImpose > 0);
    QString saisie;
    // Any result other than 1 counts as a cancelled prompt.
    if (ServiceMessages().motDePasse(demande, saisie) != 1)
        return Identification::Abandonnee;
    const bool egal = SecretsEgaux(saisie, medecin.mot_passe_medecin);
    // The typed text is overwritten with blanks as soon as it has been compared.
    saisie.fill(QLatin1Char(' '));
    if (egal)
        return Identification::Acceptee;
    MessageApp(this, QStringLiteral("Mot de passe erroné !"), TitreApp, MsgFlag::Ok);
    return Identification::Refusee;
}

TfLogin::Identification TfLogin::definirMotDePasse(TCMedecin& medecin) {
    DemandeMotDePasse demande;
    demande.genre = GenreMotDePasse::Nouveau;
    demande.titre =
        titrePrompt(QStringLiteral("Nouveau Mot de passe "), medecin, CodeUtilisateurImpose > 0);
    // The prompt applies the new-password rules when OK is pressed.
    demande.controle = ControlerNouveauMotDePasse;
    QString saisie;
    if (ServiceMessages().motDePasse(demande, saisie) != 1)
        return Identification::Abandonnee;
    // A password that could not be stored opens nothing: the next person to pick the account
    // would otherwise choose its password.
    medecin.mot_passe_medecin = saisie;
    saisie.fill(QLatin1Char(' '));
    noterAuteur(m_contexte.Connexion(), medecin);
    const TEcranHistorique ecran(windowTitle());
    if (medecin.Sauver(true))
        return Identification::Acceptee;
    // The password is cleared in memory again, so the next identification of this account asks for
    // a new password.
    medecin.mot_passe_medecin.clear();
    return Identification::Refusee;
}

void TfLogin::ouvrir(TCMedecin& medecin) {
    noterAuteur(m_contexte.Connexion(), medecin);
    // What opening the session writes (the last doctor in charge) is the login's.
    const TEcranHistorique ecran(windowTitle());
    // The callback lets the session opening ask for the responsible doctors with this dialog as
    // parent.
    m_contexte.OuvrirSession(medecin, [this] { choisirResponsables(); });
    // Kept for done, which passes it to the start window after accept.
    m_codeChoisi = medecin.code_medecin;
    accept();
}

void TfLogin::choisirResponsables() {
    TfSelResponsable selection(m_contexte, this);
    selection.SansAnnuler();
    selection.exec();
}

void TfLogin::bCancelClick() {
    reject();
}

// The close cross and Escape cancel as "Annuler" does.
void TfLogin::reject() {
    pLogin->hide();
    // Set only here, so Annule is true only after Annuler, Escape or the close cross.
    m_annule = true;
    QDialog::reject();
}

void TfLogin::done(int resultat) {
    QDialog::done(resultat);
    if (TfStart* start = TfStart::instance()) {
        // Any result other than Accepted passes 0.
        start->CodeUtilisateur = resultat == QDialog::Accepted ? m_codeChoisi : 0;
        start->Notifier();
    }
}

void TfLogin::BtTeamViewerClick() {
    for (const QString& nom : kTeamViewer) {
        const QString programme = JoindreChemin(DispositionCourante().outils, nom);
        // Only the first program found is launched; when none is found, nothing happens and no
        // message is shown.
        if (FichierExiste(programme)) {
            Plateforme::shell().ouvrir(programme);
            return;
        }
    }
}

void TfLogin::keyPressEvent(QKeyEvent* evenement) {
    // Keys that ToucheAideLogin takes stop here; the others, Escape included, get the dialog's
    // default handling, which cancels through reject.
    if (!ToucheAideLogin(evenement))
        QDialog::keyPressEvent(evenement);
}
