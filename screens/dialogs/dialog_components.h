#pragma once
// Registers the screen layer's dialogs by name for templates:
// "LanguageScene" with its two row template names. Idempotent.
void RegisterScreenDialogComponents();
