#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The title of MessageApp that stands for the application's title.
inline const QString TitreApp = QStringLiteral("*APP*");

// Flags of MessageApp (bits of a 16-bit value).
namespace MsgFlag {
enum : int {
    Ok = 0x0001,
    OkAnnuler = 0x0002,
    OuiNon = 0x0004,
    OuiNonAnnuler = 0x0008,
    Rien = 0x0010,
    Defaut2 = 0x0020,
    Defaut3 = 0x0040,
    Avertissement = 0x0080,
    Erreur = 0x0200,
    Information = 0x0400,
    Question = 0x0800,
};
}

// Buttons as Windows reports them.
namespace MsgResultat {
enum : int { Ok = 1, Annuler = 2, Oui = 6, Non = 7 };
}

enum class BoutonsMessage { Ok, OkAnnuler, OuiNon, OuiNonAnnuler };
enum class IconeMessage { Aucune, Avertissement, Erreur, Information, Question };

struct DemandeMessage {
    QString proprietaire; // object name of the owner window, empty without one
    QString titre;        // already resolved ("*APP*" replaced)
    QString texte;
    int drapeaux = 0;
    BoutonsMessage boutons = BoutonsMessage::Ok;
    int boutonDefaut = 0; // 0-based index among the buttons
    IconeMessage icone = IconeMessage::Aucune;
    // "Oui" runs the same action again (a retry question): nobody being there to change
    // anything, an unattended run answers "Non".
    bool reprise = false;

    // The Windows flag value (MB_*) that the flags add up to.
    int valeurWindows() const;
    // Windows result codes of the buttons, in order.
    QList<int> resultats() const;
    int resultatDefaut() const;
};

DemandeMessage PreparerMessage(const QString& proprietaire, const QString& texte,
                               const QString& titre, int drapeaux);

struct DemandeErreur {
    QString proprietaire; // component name of the owner page, empty without one
    QString texte;        // the whole message as the error window shows it
    QString emplacement;
    bool critique = false;
};

struct DemandeSaisie {
    QString titre;
    QString invite;
    QString texteInitial;
    bool avecAnnuler = true;
    bool videAutorise = false;
    bool multiLigne = true;
};

struct DemandeChoix {
    QString titre = QStringLiteral("Sélection");
    QString invite = QStringLiteral("Sélectionnez un élément de la liste");
    QStringList elements;
};

// The password prompts: the login's entry (TfPasswordDlg), the definition of a new password
// (TfPasswordNew: two entries), and the supervisor dialog (TfSuperPass).
enum class GenreMotDePasse { Saisie, Nouveau, Superviseur };

struct DemandeMotDePasse {
    GenreMotDePasse genre = GenreMotDePasse::Saisie;
    QString titre;    // caption of the dialog
    QString question; // supervisor dialog: the question label
    int mode = 0;     // supervisor dialog: 0 check, 1 current password again, 2 new, 3 confirm
    QString compte;   // supervisor dialog: nom of the account checked
    bool libelleActuel = false; // supervisor dialog: the "actuel" label is shown
    // Run when OK is pressed (confirmation is the second entry of the new-password dialog):
    // true lets the dialog close; false keeps it open, the check having said why. None: every
    // entry closes the dialog.
    std::function<bool(const QString& texte, const QString& confirmation)> controle;
};

// The one replaceable service through which every message and question of the program goes:
// Qt dialogs in the program, a scripted service in tests, stderr in unattended runs.
class IServiceMessages {
public:
    virtual ~IServiceMessages() = default;
    // Returns the Windows code of the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
    virtual int message(const DemandeMessage& demande) = 0;
    // Shows the error window; a critical error ends the program once the window is closed.
    virtual void erreur(const DemandeErreur& demande) = 0;
    // Returns 1 with the typed text (not yet trimmed), or 2.
    virtual int saisirTexte(const DemandeSaisie& demande, QString& texte) = 0;
    // Returns 1 with the chosen index, or 2.
    virtual int choisir(const DemandeChoix& demande, int& index) = 0;
    // Returns 1 with the text typed (as typed), or 2 (cancelled, texte empty). The dialog
    // stays open while the request's check refuses the entry. Typed texts are never written
    // anywhere.
    virtual int motDePasse(const DemandeMotDePasse& demande, QString& texte);
};

IServiceMessages& ServiceMessages();
// Installs a service (not owned); nullptr goes back to the unattended service.
void DefinirServiceMessages(IServiceMessages* service);

// Unattended service: every message is written to stderr as one block and answered with its
// default button, except a retry question: it is answered "Non" and the run will end with a
// non-zero exit code (Application::codeSortie).
class TServiceMessagesSansSurveillance : public IServiceMessages {
public:
    int message(const DemandeMessage& demande) override;
    void erreur(const DemandeErreur& demande) override;
    int saisirTexte(const DemandeSaisie& demande, QString& texte) override;
    int choisir(const DemandeChoix& demande, int& index) override;
    // Nobody can type a password: cancelled.
    int motDePasse(const DemandeMotDePasse& demande, QString& texte) override;
};

int MessageApp(const QObject* proprietaire, const QString& texte, const QString& titre,
               int drapeaux);
// MessageApp for a question whose "Oui" runs the failed action again.
int QuestionReprise(const QObject* proprietaire, const QString& texte, const QString& titre,
                    int drapeaux);
// Error window text: "Une erreur est survenue dans …" + location + "\r\n" + text.
QString TexteErreurApp(const QObject* proprietaire, const QString& texte,
                       const QString& emplacement);
void ErreurApp(const QObject* proprietaire, const QString& texte, const QString& emplacement,
               bool critique = false);
void SaisirTexte(const QString& titre, const QString& invite, int& resultat, QString& texte,
                 bool avecAnnuler = true, bool videAutorise = false, bool multiLigne = true,
                 const QString& texteInitial = QString());
// Returns 1 and the index chosen, or 2.
int ChoisirElement(const QString& titre, const QString& invite, const QStringList& elements,
                   int& index);
// The plain text of a value that may be rich text (RTF).
QString TexteBrut(const QString& valeur);
