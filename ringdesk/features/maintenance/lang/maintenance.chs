[Messages]
BackupDB_Now=現在開始備份數據庫？
CannotCreateDir_Fm=不能創建目錄：%s
OverwriteBackup_YesNo=是否覆蓋原備份數據？
BackupFailure=備份失敗！
BackupDB_Succ=數據庫已備份到 
CompactDB_Now=現在進行壓縮與修復數據庫？
CompactDB_Succ=壓縮數據庫成功
DelLogs_Before=刪除之前的來電記錄
DelTeleLogs_Tip_Fm=刪除 %s 之前的來電記錄，此操作不能恢復！
DelTeleLogs_Fm=刪除 %s 之前的來電記錄
