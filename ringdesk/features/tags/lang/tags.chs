[frmNumberTags]
Caption=號碼標記
btnImport.Caption=從文件導入
btnExport.Caption=導出數據
LabelHint.Caption=號碼或前綴(如 400*)；類別：騷擾 = 攔截，不彈出不響鈴；貴賓 = 置頂；其它為自定類別
DBGrid1.Columns0=號碼/前綴
DBGrid1.Columns1=標籤
DBGrid1.Columns2=類別
DBNavigator1.Hints0=第一條記錄
DBNavigator1.Hints1=前一條記錄
DBNavigator1.Hints2=下一條記錄
DBNavigator1.Hints3=最後一條記錄
DBNavigator1.Hints4=插入一條記錄
DBNavigator1.Hints5=刪除當前記錄
DBNavigator1.Hints6=編輯當前記錄
DBNavigator1.Hints7=保存當前修改
DBNavigator1.Hints8=取消當前修改
[Messages]
ATagList=號碼標記(&G)
TagButton=標 記
ATagCaller=標記號碼…
InputTagLabel=標籤 (騷擾 = 攔截, VIP = 貴賓):
