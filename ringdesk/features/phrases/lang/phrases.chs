[frmCommonWord]
Caption=常用文字
TreeView1.Columns0=1
btnOK.Caption=確定
btnCancel.Caption=取消
miAddPhrase.Caption=增加常用文字
miDeletePhrase.Caption=刪除常用文字
miAddCategory.Caption=增加分類
miDeleteCategory.Caption=刪除分類
[Messages]
InputCommonWord=請輸入常用文字
InputCommonWordClass=請輸入常用文字分類
DeleteCommonWord_Fm=刪除 %s
DeleteCommonWordClass_Fm=刪除 %s
DeleteCommonWordCaption=刪除常用文字
DeleteCommonWordClassCaption=刪除常用文字分類
AddCommonWordFail=增加常用文字失敗：
DeleteFail=刪除失敗：
