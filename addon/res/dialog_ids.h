// Ids of the product menu and its dialogs: the menu, its commands, the templates and their
// controls, shared by the resource scripts and the code.
#pragma once

#define IDR_MENU_ABOUT 4005
#define ID_MENU_ABOUT 32771
#define ID_MENU_CHECK_FOR_UPDATE 32772
#define ID_MENU_OPTIONS 32773
#define ID_MENU_SUGGEST 32774
#define ID_MENU_HOMEPAGE 32775

#define IDD_OPTIONS_PAGE 107
#define IDC_OPTIONS_GROUP 227
#define IDC_DISABLE_DEBUGGER 4014
#define IDC_OPTIONS_NOTES -1

#define IDD_ABOUT 210
#define IDB_LOGO 226
#define IDC_ABOUT_LOGO 4017
#define IDC_ABOUT_RULE 4016
#define IDC_ABOUT_VERSION 65535
#define IDC_ABOUT_CREDITS 249
#define IDC_ABOUT_STATUS 4020
#define IDC_ABOUT_DIAGNOSTICS 4021
#define IDC_ABOUT_LOG_LABEL 4018
#define IDC_ABOUT_LOG_FILE 4019
#define IDB_STATUS_FINE 4024
#define IDB_STATUS_PARTIAL 4025
#define IDB_STATUS_FAILED 4026

#define IDD_MORE_TOOLS 4016
#define IDC_MORE_TOOLS_PICTURE 4015
#define IDB_MORE_TOOLS 4022
