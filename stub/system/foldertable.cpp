/*
 * The folder macro texts in table order, looked up by halving a macro number.
 */
#include "folders.h"

// Index equals number halved: <Documents> at index 15 is kMacroDocuments 30, and <Video> at 34 is
// the last number, 68.
const char* const kFolderMacroNames[kFolderMacroCount] = {
    "<AppData>", "<CommonAppData>", "<CommonDesktop>", "<CommonFavorites>", "<CommonFiles>",
    "<CommonPrograms>", "<CommonStartMenu>", "<CommonStartup>", "<CommonTemplates>", "<Desktop>",
    "<IE>", "<Favorites>", "<Fonts>", "<MSAccess>", "<NetHood>", "<Documents>", "<ProgramFiles>",
    "<Programs>", "<QuickLaunch>", "<SentTo>", "<StartMenu>", "<StartUp>", "<System>", "<Temp>",
    "<Template>", "<Windows>", "<UserProfile>", "<AllUsers>", "<CommonDocuments>",
    "<CommonPictures>", "<CommonMusic>", "<CommonVideo>", "<Pictures>", "<Music>", "<Video>",
};
