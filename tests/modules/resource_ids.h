// Ids of the versioned test module's resources.
#define IDS_GREETING 101
#define IDS_SECOND_BLOCK 300
#define IDR_REGISTRY 4001
#define IDD_SAMPLE 200
#define IDC_NAME 1001
#define IDM_CONTEXT 210
#define ID_COPY 32771
