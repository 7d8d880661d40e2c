#pragma once

// Protections of the running process.
namespace Processus {

// No core file of this process, and no reading of its memory by other processes of the same
// user (ptrace, /proc/<pid>/mem): it holds the database password and the user's in the clear.
// The limit of zero also binds the programs it starts. False when either could not be set.
bool InterdireVidagesMemoire();

} // namespace Processus
