#pragma once

// enocell-setup --print NAME DIR (--pdf FILE | --rtf FILE | --text FILE)
//     [--group G] [--type T] [--producer P] [--supplier S] [--wine-list] [--order ORDER]
//     [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//
// Prepares the printout NAME of DIR's print catalogue (its caption, in the
// cellar's language or as stored, or its ID) exactly as the print menu does,
// narrowed as the selection window would narrow it, and writes its pages to
// FILE. Messages are in the cellar's language; the exit status is 0 when the
// file was written, 1 when the printout could not be made, 2 for options that
// cannot be read.
namespace printout {

bool isPrintCommand(int argc, char** argv);
int printFromCommandLine(int argc, char** argv);

}
