/*
 * Turns the flags of a message call into a DemandeMessage (buttons, default button and icon, in
 * Windows terms). That request, like every error, text entry, choice and password prompt, goes to
 * the service that ServiceMessages returns. This is the one installed with DefinirServiceMessages,
 * or else the unattended one, which writes each request to stderr as a block and answers at once.
 * Unattended, a retry question answered Non sets exit code 1, and a critical error asks the
 * application to stop.
 */
#include "core/Messages.h"

#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/StrMan.h"

#include <QObject>
#include <QTextStream>

#include <cstdio>

// Adds up the Windows MB_ values: buttons 0, 1, 4 or 3; default button 0x100 or 0x200; icon 0x10
// to 0x40. OuiNon with Defaut2 and Question gives 4 + 0x100 + 0x20 = 0x124.
int DemandeMessage::valeurWindows() const {
    int v = 0;
    switch (boutons) {
    case BoutonsMessage::Ok:
        v = 0;
        break;
    case BoutonsMessage::OkAnnuler:
        v = 1;
        break;
    case BoutonsMessage::OuiNon:
        v = 4;
        break;
    case BoutonsMessage::OuiNonAnnuler:
        v = 3;
        break;
    }
    if (drapeaux & MsgFlag::Defaut2)
        v += 0x100;
    if (drapeaux & MsgFlag::Defaut3)
        v += 0x200;
    if (drapeaux & MsgFlag::Avertissement)
        v += 0x30;
    if (drapeaux & MsgFlag::Erreur)
        v += 0x10;
    if (drapeaux & MsgFlag::Information)
        v += 0x40;
    if (drapeaux & MsgFlag::Question)
        v += 0x20;
    return v;
}

QList<int> DemandeMessage::resultats() const {
    switch (boutons) {
    case BoutonsMessage::Ok:
        return {MsgResultat::Ok};
    case BoutonsMessage::OkAnnuler:
        return {MsgResultat::Ok, MsgResultat::Annuler};
    case BoutonsMessage::OuiNon:
        return {MsgResultat::Oui, MsgResultat::Non};
    case BoutonsMessage::OuiNonAnnuler:
        return {MsgResultat::Oui, MsgResultat::Non, MsgResultat::Annuler};
    }
    return {MsgResultat::Ok};
}

int DemandeMessage::resultatDefaut() const {
    const QList<int> r = resultats();
    // Windows falls back to the first button when the default names one that is not there.
    return boutonDefaut < r.size() ? r[boutonDefaut] : r.first();
}

namespace {
// The icon that Windows shows for the added icon bits.
IconeMessage icone(int valeurWindows) {
    // Only the icon bits count; the button and default bits lie outside 0xF0.
    switch (valeurWindows & 0xF0) {
    case 0x10:
        return IconeMessage::Erreur;
    case 0x20:
        return IconeMessage::Question;
    case 0x30:
        return IconeMessage::Avertissement;
    case 0x40:
        return IconeMessage::Information;
    default:
        return IconeMessage::Aucune;
    }
}
} // namespace

DemandeMessage PreparerMessage(const QString& proprietaire, const QString& texte,
                               const QString& titre, int drapeaux) {
    DemandeMessage d;
    d.proprietaire = proprietaire;
    d.texte = texte;
    // TitreApp is replaced by the application's title; any other title is kept.
    d.titre = titre == TitreApp ? TitreApplication() : titre;
    d.drapeaux = drapeaux;
    // The button bits are tested in this order; the last one set wins.
    if (drapeaux & MsgFlag::Ok)
        d.boutons = BoutonsMessage::Ok;
    if (drapeaux & MsgFlag::OkAnnuler)
        d.boutons = BoutonsMessage::OkAnnuler;
    if (drapeaux & MsgFlag::OuiNon)
        d.boutons = BoutonsMessage::OuiNon;
    if (drapeaux & MsgFlag::OuiNonAnnuler)
        d.boutons = BoutonsMessage::OuiNonAnnuler;
    const int w = d.valeurWindows();
    // The default bits give the 0-based index: 0x124 gives 1, so resultatDefaut answers Non.
    d.boutonDefaut = (w & 0x300) == 0x100 ? 1 : (w & 0x300) == 0x200 ? 2 : 0;
    d.icone = icone(w);
    return d;
}

namespace {
TServiceMessagesSansSurveillance& sansSurveillance() {
    // A function-local static, built on first use, serves whenever no service is installed.
    static TServiceMessagesSansSurveillance s;
    return s;
}
IServiceMessages* gService = nullptr;

// The window's component name: its object name, or for a window that was given none the name
// its class gives its instances (TfOptStationDivers: fOptStationDivers).
QString nomProprietaire(const QObject* o) {
    if (!o)
        return QString();
    if (!o->objectName().isEmpty())
        return o->objectName();
    const QString classe = QString::fromLatin1(o->metaObject()->className());
    // Only a leading T is dropped; a class name without one is used whole.
    return classe.startsWith(QLatin1Char('T')) ? classe.mid(1) : classe;
}

void ecrireBloc(const QString& titre, const QString& texte) {
    QString bloc = QStringLiteral("=== ") + titre + QStringLiteral(" ===\n") + texte;
    // Texts built with \r\n, as TexteErreurApp's are, are written with plain newlines, and every
    // block ends with one.
    bloc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!bloc.endsWith(QLatin1Char('\n')))
        bloc += QLatin1Char('\n');
    // Flushed at once, so each block appears whole even if the run stops right after.
    std::fputs(bloc.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
} // namespace

IServiceMessages& ServiceMessages() {
    return gService ? *gService : sansSurveillance();
}
void DefinirServiceMessages(IServiceMessages* service) {
    gService = service;
}

int TServiceMessagesSansSurveillance::message(const DemandeMessage& d) {
    // Only a retry question whose buttons include Non takes this path; an OkAnnuler retry is
    // answered with its default, like any message.
    if (d.reprise && d.resultats().contains(MsgResultat::Non)) {
        // Retrying unattended would fail the same way for ever.
        ecrireBloc(d.titre, d.texte + QStringLiteral("\nExécution sans surveillance : réponse "
                                                     "« Non », l'action n'est pas retentée."));
        Application::definirCodeSortie(1);
        return MsgResultat::Non;
    }
    ecrireBloc(d.titre, d.texte);
    return d.resultatDefaut();
}

void TServiceMessagesSansSurveillance::erreur(const DemandeErreur& d) {
    ecrireBloc(QStringLiteral("Message d'erreur"), d.texte);
    // A critical error writes a second block and asks the application to stop, then returns to the
    // caller.
    if (d.critique) {
        ecrireBloc(QStringLiteral("Message d'erreur"),
                   QStringLiteral("L'application va être arrêtée !"));
        Application::demanderArret();
    }
}

int TServiceMessagesSansSurveillance::saisirTexte(const DemandeSaisie& d, QString& texte) {
    ecrireBloc(d.titre, d.invite);
    // Nobody can type: the default answer is the initial text when it may stand, else cancel.
    if (!d.texteInitial.trimmed().isEmpty() || d.videAutorise) {
        texte = d.texteInitial;
        return 1;
    }
    texte.clear();
    return 2;
}

int TServiceMessagesSansSurveillance::choisir(const DemandeChoix& d, int& index) {
    ecrireBloc(d.titre, d.invite);
    // Nobody can pick, so the choice is always cancelled, with index -1.
    index = -1;
    return 2;
}

// A service that knows no password dialog cancels the prompt.
int IServiceMessages::motDePasse(const DemandeMotDePasse&, QString& texte) {
    texte.clear();
    return 2;
}

int TServiceMessagesSansSurveillance::motDePasse(const DemandeMotDePasse& d, QString& texte) {
    // Writes the question when there is one, else a fixed notice; no text is ever returned.
    ecrireBloc(d.titre, d.question.isEmpty() ? QStringLiteral("Mot de passe demandé : annulé.")
                                             : d.question);
    texte.clear();
    return 2;
}

int MessageApp(const QObject* proprietaire, const QString& texte, const QString& titre,
               int drapeaux) {
    return ServiceMessages().message(
        PreparerMessage(nomProprietaire(proprietaire), texte, titre, drapeaux));
}

int QuestionReprise(const QObject* proprietaire, const QString& texte, const QString& titre,
                    int drapeaux) {
    // A run that is ending retries nothing (its dialogs would close at once).
    if (Application::arretDemande())
        return MsgResultat::Non;
    DemandeMessage d = PreparerMessage(nomProprietaire(proprietaire), texte, titre, drapeaux);
    d.reprise = true;
    return ServiceMessages().message(d);
}

QString TexteErreurApp(const QObject* proprietaire, const QString& texte,
                       const QString& emplacement) {
    QString m = QStringLiteral("Une erreur est survenue dans ");
    if (proprietaire)
        m += QStringLiteral("le module <") + nomProprietaire(proprietaire) +
             QStringLiteral("> à l'emplacement ");
    else
        m += QStringLiteral("à l'emplacement ");
    // Owner fOpt, location Valider and text x give "Une erreur est survenue dans le module <fOpt>
    // à l'emplacement <Valider>\r\nx".
    return m + QLatin1Char('<') + emplacement + QStringLiteral(">\r\n") + texte;
}

void ErreurApp(const QObject* proprietaire, const QString& texte, const QString& emplacement,
               bool critique) {
    DemandeErreur d;
    d.proprietaire = nomProprietaire(proprietaire);
    d.texte = TexteErreurApp(proprietaire, texte, emplacement);
    d.emplacement = emplacement;
    d.critique = critique;
    ServiceMessages().erreur(d);
}

void SaisirTexte(const QString& titre, const QString& invite, int& resultat, QString& texte,
                 bool avecAnnuler, bool videAutorise, bool multiLigne,
                 const QString& texteInitial) {
    DemandeSaisie d{titre, invite, texteInitial, avecAnnuler, videAutorise, multiLigne};
    QString saisi;
    resultat = ServiceMessages().saisirTexte(d, saisi);
    // Only an accepted entry is trimmed and kept; a cancel leaves texte empty.
    texte = resultat == 1 ? StrMan().TrimStr(saisi) : QString();
}

int ChoisirElement(const QString& titre, const QString& invite, const QStringList& elements,
                   int& index) {
    DemandeChoix d;
    d.titre = titre;
    d.invite = invite;
    d.elements = elements;
    // Reset before the call, so a service that leaves it untouched reports no choice.
    index = -1;
    return ServiceMessages().choisir(d, index);
}

QString TexteBrut(const QString& valeur) {
    // EstRtf decides; plain text comes back as it is.
    return EstRtf(valeur) ? RtfVersTexte(valeur) : valeur;
}
