#pragma once
// Registers the dialog scenes by name for templates ("MessageScene",
// "LoadingScene") together with the scene and localization components their
// templates carry. Idempotent.
namespace Halcyra::Dialogs {

void RegisterDialogComponents();

}  // namespace Halcyra::Dialogs
