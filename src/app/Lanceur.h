#pragma once

#include <QStringList>

// Switches that the program handles itself; they are taken off the command line.
struct OptionsLancement {
    bool sansSurveillance = false; // "--unattended": messages on stderr, default answers
    bool diagnostic = false;       // "--diagnose": the station check, no window
};

// First thing at start-up, before any secret is read: no core file of the program, no reading
// of its memory by other processes.
void ProtegerProcessus();

OptionsLancement ExtraireOptionsLancement(QStringList& arguments);

// Answers "--help", "--version" and an unknown option without a display, the station or the
// database: the exit code (0, or 2 for an unknown option), or -1 when the run goes on.
int RepondreLigneCommande(int argc, char** argv);

bool DemandeDiagnostic(int argc, char** argv);
// "-v" or "-vv" on the command line (read before Qt starts, so that its first notes are filtered).
bool DemandeVerbeux(int argc, char** argv);

// The station check: loads the connection parameters, prints the report on stdout and returns
// 0 when the parameters are complete, else 1.
int ExecuterDiagnostic();

// The windowed program: the message service, the main window and its helpers, the message loop.
int ExecuterProgramme(bool sansSurveillance);
